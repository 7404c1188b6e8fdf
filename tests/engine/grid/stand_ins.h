#pragma once

#include "engine/install/install_fixture.h"
#include "engine/job/job_fixture.h"
#include "foundation/codec/sha1.h"
#include "foundation/files/folders.h"
#include "foundation/text/encoding.h"
#include "support/environment.h"

namespace qel::test {

/// Puts a stand-in library in place and steers it (sandbox/engines/stand_in.h).
class StandIn
{
public:
    explicit StandIn(const std::wstring& name) : name_(name), path_(FindSiblingFile(name))
    {
        SetEnvironmentVariableW(L"QEL_STAND_IN_JOURNAL", journal_.c_str());
        ClearJournal();
    }

    /// `hidden_export` loses its last letter.
    void Provide(std::string_view hidden_export = {}) const
    {
        std::string image = Contents(BuildFile(L"sandbox\\" + name_));
        // The closing null makes the match end where the name ends, so a longer export that merely
        // begins with it is left alone.
        const std::string wanted = std::string(hidden_export) + '\0';
        // "GridDown_GetUserData" becomes "GridDown_GetUserDat", and the image keeps its length.
        // The search goes on from the same place, which no longer matches, so the loop ends.
        for (size_t at = 0; !hidden_export.empty() && (at = image.find(wanted, at)) != image.npos;)
            image[at + hidden_export.size() - 1] = '\0';
        Put(path_, image);
    }

    /// Takes the place of the fault before it.
    void Fail(const std::wstring& name, int value)
    {
        // An empty value deletes the variable. On the first call `fault_` is empty and there is
        // nothing to delete.
        SetEnvironmentVariableW((L"QEL_FAIL_" + fault_).c_str(), nullptr);
        SetEnvironmentVariableW((L"QEL_FAIL_" + name).c_str(), std::to_wstring(value).c_str());
        fault_ = name;
    }

    std::string Journal() const { return Contents(journal_); }
    void ClearJournal() const { Put(journal_, ""); }

    // Counts a piece of text, not a whole name: "AddFile" also finds GridDown_AddFileExV2.
    size_t Calls(std::string_view function) const
    {
        const std::string journal = Journal();
        size_t count = 0;
        for (size_t at = 0; (at = journal.find(function, at)) != journal.npos; ++at)
            ++count;
        return count;
    }

    const std::wstring name_;
    std::wstring path_;

private:
    // Must stay above `journal_`, which is built from it.
    const TempFolder temp_;
    const std::wstring journal_ = temp_ / L"journal.txt";
    std::wstring fault_;
};

/// The text of a ".vlm" or ".vesk" list.
inline std::string ListOf(const Tree& tree)
{
    std::wstring list;
    for (const auto& [name, content] : tree)
        list += Format(L"%s\t%I64u\t%s\r\n", name, uint64_t{content.size()}, Sha1Hex(AsBytes(content)));
    return WideToAnsi(list);
}

inline std::wstring LogText()
{
    return CQELLog::GetInstance().GetLogText();
}

} // namespace qel::test
