#include "foundation/registry/registry_journal.h"

#include "foundation/base/last_error.h"
#include "foundation/text/strings.h"

#include <iterator>

namespace qel {
namespace {

/// The key and the keys above it that are missing, deepest first; none when the text names no key.
std::vector<std::wstring> FindMissingKeys(std::wstring_view key, RegistryView view)
{
    std::vector<std::wstring> missing;
    for (std::wstring_view at = TrimRight(key, L"\\"); !RegKeyExistsByPath(at, view);)
    {
        missing.emplace_back(at);
        const size_t backslash = at.rfind(L'\\');
        if (backslash == at.npos)
            return {};
        at = at.substr(0, backslash);
    }
    return missing;
}

} // namespace

bool RegistryJournal::SetValue(std::wstring_view key, const std::wstring& name, const RegistryValue& value,
                               RegistryView view)
{
    Write write{std::wstring(key), name, view, RegQueryValueByPath(key, name, view), FindMissingKeys(key, view)};
    if (!RegSetValueByPath(key, name, value, view))
        return false;
    writes_.push_back(std::move(write));
    return true;
}

void RegistryJournal::Adopt(RegistryJournal&& other)
{
    writes_.insert(writes_.end(), std::make_move_iterator(other.writes_.begin()),
                   std::make_move_iterator(other.writes_.end()));
    other.writes_.clear();
}

void RegistryJournal::Rollback()
{
    const KeepLastError keep;
    for (auto newest = writes_.rbegin(); newest != writes_.rend(); ++newest)
    {
        const Write& write = *newest;
        if (write.before.Exists())
            RegSetValueByPath(write.key, write.name, write.before, write.view);
        else
            RegDeleteValueByPath(write.key, write.name, write.view);

        // Windows deletes no key that has subkeys: keys that others have since put below stay.
        for (const std::wstring& key : write.created_keys)
            RegDeleteKeyByPath(key, write.view);
    }
    writes_.clear();
}

} // namespace qel
