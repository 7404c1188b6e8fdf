#include "games/name_gate.h"

#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"
#include "games/reserved_names.h"

namespace qel {

std::wstring NameRefusal::Describe(std::wstring_view carrier) const
{
    switch (fault)
    {
    case NameFault::NotClean:
        return Format(L"%s names a file that can't be in the game's folder : %s", carrier, name);
    case NameFault::Twin:
        return Format(L"%s names one file twice : %s / %s", carrier, reached, name);
    case NameFault::Launchers:
        return Format(L"%s names a file of the launcher's : %s / %s", carrier, name, reached);
    case NameFault::ReachesAnother:
        return Format(L"%s names a file that reaches another : %s / %s", carrier, name, reached);
    }
    return {};
}

NameGate::NameGate(std::wstring folder, uint32_t game_code, FileNameSet::Holds holds)
    : folder_(std::move(folder)), game_code_(game_code), names_(holds), reach_(folder_)
{
}

std::optional<std::wstring> NameGate::Clean(std::wstring_view name)
{
    return CleanUntrustedName(name);
}

std::optional<NameRefusal> NameGate::JudgeAgain(std::wstring_view folder, std::wstring_view name)
{
    std::optional<std::wstring> reached = FindElementReachedInstead(folder, name);
    if (!reached)
        return std::nullopt;
    return NameRefusal{NameFault::ReachesAnother, JoinPath(folder, name), std::move(*reached)};
}

Verdict<std::wstring> NameGate::Add(std::wstring_view name)
{
    std::optional<std::wstring> clean = CleanUntrustedName(name);
    if (!clean)
        return NameRefusal{NameFault::NotClean, std::wstring(name), {}};
    if (std::optional<std::wstring> earlier = names_.Add(*clean))
        return NameRefusal{NameFault::Twin, std::move(*clean), std::move(*earlier)};
    return std::move(*clean);
}

std::optional<NameRefusal> NameGate::JudgeSet() const
{
    std::optional<ReservedNameClash> clash = FindReservedName(names_, game_code_);
    if (!clash)
        return std::nullopt;
    return NameRefusal{NameFault::Launchers, std::move(clash->name), std::move(clash->launchers)};
}

Verdict<GatePath> NameGate::Admit(std::wstring_view name)
{
    return Judge(name, false);
}

Verdict<GatePath> NameGate::AdmitNew(std::wstring_view name)
{
    return Judge(name, true);
}

Verdict<GatePath> NameGate::Judge(std::wstring_view name, bool is_new)
{
    // Names joined to no folder would land wherever the process happens to be.
    if (folder_.empty())
        return NameRefusal{NameFault::NotClean, std::wstring(name), {}};

    bool unlisted = false;
    ReachCheck::Facts facts;
    const std::optional<std::wstring> reached =
        is_new ? reach_.ReachedInsteadUnlessNew(name, unlisted, &facts) : reach_.ReachedInstead(name, &facts);
    if (reached)
        return NameRefusal{NameFault::ReachesAnother, JoinPath(folder_, name), *reached, facts.through_link};

    // Outside the folder a name is its own, but two that end at one file are one name.
    if (facts.ends_outside)
    {
        if (const std::wstring* other = EndsWithAnother(name, *facts.ends_outside))
            return NameRefusal{NameFault::Twin, std::wstring(name), *other};
    }

    std::wstring path = JoinPath(folder_, name);
    // A module of ours that the game's uninstall needs stays ours, whatever a release says. Modules lie at the top of
    // the folder, so most names are passed over by their backslash alone.
    if (game_code_ != 0 && !unlisted && name.find(L'\\') == name.npos)
    {
        const std::optional<std::wstring_view> module = FindModuleName(name);
        if (module && FileExists(path) && IsLauncherProgram(path))
            return NameRefusal{NameFault::Launchers, std::wstring(name), std::wstring(*module)};
    }
    return GatePath(std::move(path), unlisted, std::move(facts.found));
}

std::optional<FolderEntry> NameGate::Find(std::wstring_view name)
{
    ReachCheck::Facts facts;
    if (folder_.empty() || reach_.ReachedInstead(name, &facts))
        return std::nullopt;
    return std::move(facts.found);
}

const std::wstring* NameGate::EndsWithAnother(std::wstring_view name, const std::wstring& final_path)
{
    const auto [slot, is_new] = ends_outside_.try_emplace(FileNameKey(final_path), name);
    if (is_new || FileNameKey(slot->second) == FileNameKey(name))
        return nullptr;
    return &slot->second;
}

} // namespace qel
