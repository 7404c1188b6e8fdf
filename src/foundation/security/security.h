#pragma once

#include "foundation/base/unique.h"

#include <string>

namespace qel {

// Launchers run as different users and at different integrity levels, and all must be able to use what they share.
// The attributes below are null, which means default security, before Windows Vista or when they couldn't be built:
// pass them on as they are.

/// Security attributes together with the descriptor that they point to.
class SecurityAttributes
{
public:
    /// From a descriptor in the system's text form (SDDL).
    explicit SecurityAttributes(const std::wstring& descriptor);

    SECURITY_ATTRIBUTES* Get() { return descriptor_ ? &attributes_ : nullptr; }

    /// The access list; null when there is none.
    ACL* Dacl() const;

private:
    UniqueLocal<PSECURITY_DESCRIPTOR> descriptor_;
    SECURITY_ATTRIBUTES attributes_{};
};

/// For what launcher processes share among themselves.
class CDefaultSecurity
{
public:
    static CDefaultSecurity& GetInstance();

    CDefaultSecurity();

    /// For the log and state files: everyone may read, write, run and delete.
    SECURITY_ATTRIBUTES* ForFiles() { return files_.Get(); }

    /// For mutexes and events: open to everyone, also at low integrity.
    SECURITY_ATTRIBUTES* ForObjects() { return objects_.Get(); }

private:
    SecurityAttributes files_;
    SecurityAttributes objects_;
};

/// For the files and folders that the launcher creates: everyone may read, write, run and delete them and all below
/// them, since several users update one install.
class CFileSecurity
{
public:
    static CFileSecurity& GetInstance();

    CFileSecurity();

    SECURITY_ATTRIBUTES* Attributes() { return attributes_.Get(); }

    /// Gives an existing file or folder this access list in place of its own.
    bool ApplyToPath(const std::wstring& path) const;

    /// Adds to a file's access list that everyone may read and run it.
    bool GrantEveryoneAccess(const std::wstring& path) const;

private:
    SecurityAttributes attributes_;
};

} // namespace qel
