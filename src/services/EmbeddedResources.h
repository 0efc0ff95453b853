#pragma once

namespace orvanta
{

/** One file compiled into the program: constant data, never freed. */
struct EmbeddedResource
{
    const char* data = nullptr;
    int size = 0;

    bool isValid() const noexcept { return data != nullptr && size > 0; }
};

/** Looks a resource up by its name (the source file name with the characters
    that cannot stand in an identifier removed and the "." before the extension
    replaced by "_", e.g. "JetBrainsMonoRegular_ttf"). An unknown, null or empty
    name gives an invalid resource of size 0. Allocates and copies nothing. */
EmbeddedResource findEmbeddedResource (const char* name) noexcept;

/** The resource names the program uses. */
namespace ResourceNames
{
    inline constexpr const char* regularFace = "JetBrainsMonoRegular_ttf";
    inline constexpr const char* boldFace = "JetBrainsMonoBold_ttf";
    inline constexpr const char* lightFace = "JetBrainsMonoLight_ttf";
    inline constexpr const char* logoIcon = "logoicon_svg";
    inline constexpr const char* fontNotice = "README_md";
} // namespace ResourceNames

} // namespace orvanta
