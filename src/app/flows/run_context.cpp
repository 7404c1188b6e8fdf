#include "app/flows/run_context.h"

#include "foundation/log/log.h"
#include "foundation/registry/registry.h"
#include "services/locale/locale_manager.h"

namespace qel {

bool RunContext::RestartSelf()
{
    const bool taken_over = restarts.self();
    handed_over = handed_over || taken_over;
    return taken_over;
}

bool RunContext::RestartElevated(LaunchMode mode)
{
    const bool taken_over = restarts.elevated(mode);
    handed_over = handed_over || taken_over;
    return taken_over;
}

bool LoadGame(RunContext& run)
{
    const RunOptions& options = run.options;
    Log(L"GameCode : %u_%u", options.game_code, options.service);

    const GameInfoSource source = options.setup             ? GameInfoSource::SetupPackage
                                  : options.use_local_files ? GameInfoSource::CacheFirst
                                                            : GameInfoSource::Publisher;
    run.game.SetArchitectureMode(options.architecture);
    const bool loaded = run.game.LoadGameInfo(options.game_code, source, static_cast<uint8_t>(options.service));

    run.manifests.current.header.name = run.game.Info().manifest_name;
    Registry::GetInstance().ResolveRoot(run.game.Info().registry_root_key);
    return loaded;
}

bool IsKorea()
{
    return CLocaleManager::GetInstance().GetRegion() == Region::Korea;
}

} // namespace qel
