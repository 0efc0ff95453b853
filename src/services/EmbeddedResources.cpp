/*
 * Wraps the generated resource lookup so that a null, empty or unknown name gives an empty result.
 */
#include "services/EmbeddedResources.h"

#include "BinaryData.h"

namespace orvanta
{

EmbeddedResource findEmbeddedResource (const char* name) noexcept
{
    if (name == nullptr || *name == 0)
        return {};

    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    if (data == nullptr)
        return {};

    return { data, size };
}

} // namespace orvanta
