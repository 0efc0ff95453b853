// No test may reach the internet, whatever addresses the build was configured
// with: every processor and service made in a test talks to nothing unless
// the test points it at its own local server.

#include "services/OnlineServiceConfig.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class OfflineServicesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        offline = std::make_unique<orvanta::OnlineServiceConfig::ScopedOverride> (orvanta::OnlineServiceConfig {});
    }
    void TearDown() override { offline.reset(); }

private:
    std::unique_ptr<orvanta::OnlineServiceConfig::ScopedOverride> offline;
};

[[maybe_unused]] auto* const offlineEnvironment = ::testing::AddGlobalTestEnvironment (new OfflineServicesEnvironment);
} // namespace
