// Copying and deleting a folder's contents by walking open folders. Each level holds its
// folder open and reaches every entry through it; the device path of each entry is kept
// alongside, for the progress, the reports and the MAX_PATH rule.
#include "platform/win32/folder_contents.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/close_aside.h"
#include "platform/win32/copy_ahead.h"
#include "platform/win32/device_internal.h"
#include "platform/win32/files.h"
#include "platform/win32/guarded.h"

namespace {

using namespace device;

// The operation's stop and count, where the walk runs inside one.
bool NameEntry(CFileOperation* pOperation, LPCWSTR pszPath, ULONGLONG cbEntry)
{
    return pOperation == nullptr || pOperation->Entry(pszPath, cbEntry);
}

bool OperationBytes(void* pContext, ULONGLONG cbWritten)
{
    return static_cast<CFileOperation*>(pContext)->Bytes(cbWritten) != FALSE;
}

CopyWatch WatchOf(CFileOperation* pOperation)
{
    return pOperation != nullptr ? CopyWatch{&OperationBytes, pOperation} : CopyWatch{};
}

// A device path that grows by one name as the walk goes down and shrinks as it comes
// back. A name that would not fit MAX_PATH is refused, never cut.
class WalkPath {
public:
    // pszPath: a device path ResolvePath has accepted, so shorter than MAX_PATH.
    explicit WalkPath(LPCWSTR pszPath)
    {
        while (pszPath[m_len] != 0 && m_len < static_cast<std::size_t>(MAX_PATH - 1)) {
            m_sz[m_len] = pszPath[m_len];
            ++m_len;
        }
        if (m_len == 1 && m_sz[0] == u'\\')
            m_len = 0;  // the root: its entries are "\name"
        m_sz[m_len] = 0;
    }

    LPCWSTR Get() const { return m_len == 0 ? u"\\" : m_sz; }
    std::size_t Length() const { return m_len; }

    // Appends "\" and the device name; FALSE, unchanged, when the path would not fit.
    bool Push(const std::u16string& name)
    {
        if (m_len + 1 + name.size() > static_cast<std::size_t>(MAX_PATH - 1))
            return false;
        m_sz[m_len++] = u'\\';
        for (char16_t c : name)
            m_sz[m_len++] = c;
        m_sz[m_len] = 0;
        return true;
    }
    void Pop(std::size_t len)
    {
        m_len = len;
        m_sz[m_len] = 0;
    }

private:
    WCHAR m_sz[MAX_PATH];
    std::size_t m_len = 0;
};

// The device name of a host name, in `out`; plain ASCII, the common case, maps unit for
// byte.
void DeviceNameOf(const char* name, std::u16string& out)
{
    out.clear();
    for (const char* p = name; *p != 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || c == '\\') {
            out = HostNameToDevice(name, std::char_traits<char>::length(name));
            return;
        }
        out += static_cast<char16_t>(c);
    }
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The kind of an entry as the listing gives it, asking the host only when it does not.
unsigned char EntryType(int dirFd, const char* name, unsigned char listedType)
{
    if (listedType != DT_UNKNOWN)
        return listedType;
    struct statx st;
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE, &st) != 0)
        return DT_UNKNOWN;
    return IFTODT(st.stx_mode);
}

unsigned char EntryType(int dirFd, const struct dirent* entry)
{
    return EntryType(dirFd, entry->d_name, entry->d_type);
}

// Opens a folder of the device for a walk, never through a link in its last component.
Fd OpenDeviceFolder(LPCWSTR pszPath)
{
    HostPath host;
    if (!ResolvePath(pszPath, host)) {
        errno = EINVAL;
        return Fd();
    }
    const std::string relative = host.bRoot ? "." : host.parent + "/" + host.name;
    return Fd(OpenBeneath(relative, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
}

// A subfolder opened for a walk; -1 with errno when it cannot be.
int OpenSubfolder(int dirFd, const char* name)
{
    return ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A listing that owns the folder's descriptor and closes it.
class Listing {
public:
    explicit Listing(int folderFd) : m_dir(folderFd >= 0 ? ::fdopendir(folderFd) : nullptr)
    {
        if (m_dir == nullptr && folderFd >= 0)
            ::close(folderFd);
    }
    ~Listing()
    {
        if (m_dir != nullptr)
            ::closedir(m_dir);
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    bool Valid() const { return m_dir != nullptr; }
    int DirFd() const { return ::dirfd(m_dir); }
    // The next entry other than "." and ".."; null at the end, or on a failure (m_bFailed).
    const struct dirent* Next()
    {
        while (true) {
            errno = 0;
            const struct dirent* entry = ::readdir(m_dir);
            if (entry == nullptr) {
                m_bFailed = errno != 0;
                return nullptr;
            }
            if (!IsDotOrDotDot(entry->d_name))
                return entry;
        }
    }
    bool Failed() const { return m_bFailed; }

private:
    DIR* m_dir;
    bool m_bFailed = false;
};

// ---- Deleting ------------------------------------------------------------------------

class DeleteWalk {
public:
    DeleteWalk(LPCWSTR pszFolder, CFileOperation* pOperation) : m_path(pszFolder), m_pOperation(pOperation) {}

    // The first thing that could not go, as an error of the device; 0 for none.
    int FirstError() const { return m_nFirstError; }

    // Deletes what the folder holds; FALSE once stopped. Takes the descriptor.
    bool Empty(int folderFd)
    {
        Listing listing(folderFd);
        if (!listing.Valid())
            return true;  // nothing inside can go; an empty folder still can
        const int dirFd = listing.DirFd();
        while (const struct dirent* entry = listing.Next()) {
            const char* name = entry->d_name;
            DeviceNameOf(name, m_name);
            const std::size_t len = m_path.Length();
            if (!m_path.Push(m_name)) {
                Note(ENAMETOOLONG);
                continue;  // cannot be named: it stays, and so does its folder
            }
            if (!NameEntry(m_pOperation, m_path.Get(), 0))
                return false;
            if (!DeleteEntry(dirFd, name, EntryType(dirFd, entry)))
                return false;
            m_path.Pop(len);
        }
        return true;
    }

private:
    void Note(int err)
    {
        if (m_nFirstError == 0)
            m_nFirstError = err;
    }

    // FALSE once stopped. Failures are silent: the entry stays.
    bool DeleteEntry(int dirFd, const char* name, unsigned char type)
    {
        if (type == DT_DIR) {
            const int sub = OpenSubfolder(dirFd, name);
            if (sub < 0 && (errno == ENOTDIR || errno == ELOOP))
                return true;  // no longer a folder: not removed as one
            if (sub < 0)
                Note(errno);
            // Held across its removal too: its own block is freed beside.
            Fd held(sub >= 0 && m_closer.Worthwhile() ? ::fcntl(sub, F_DUPFD_CLOEXEC, 0) : -1);
            if (sub >= 0 && !Empty(sub))
                return false;
            if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0)
                Note(errno);
            m_closer.Close(std::move(held));
            return true;
        }
        // A file is held open across its removal, so that its blocks are freed beside.
        Fd held;
        if (type != DT_LNK) {
            // The device refuses to delete a read-only file.
            struct statx st;
            int got;
            if (m_closer.Worthwhile()) {
                held = Fd(::openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
                got = held.Valid()
                          ? ::statx(held.Get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_MODE, &st)
                          : -1;
            } else {
                got = ::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_MODE, &st);
            }
            if (got != 0) {
                Note(errno);
                return true;
            }
            if (S_ISDIR(st.stx_mode))
                return true;
            if (!S_ISLNK(st.stx_mode) && (st.stx_mode & S_IWUSR) == 0) {
                Note(EACCES);
                return true;
            }
        }
        if (::unlinkat(dirFd, name, 0) != 0)  // a link goes itself, never what it leads to
            Note(errno);
        m_closer.Close(std::move(held));
        return true;
    }

    WalkPath m_path;
    CFileOperation* m_pOperation;
    std::u16string m_name;
    int m_nFirstError = 0;
    Closer m_closer;
};

// ---- Copying -------------------------------------------------------------------------

// Copies the link `name` in srcDir to dstName in dstDir, which it never replaces; nothing
// is left behind by a failure. Returns 0 or an errno value.
int CopyLinkNoReplace(int srcDir, const char* name, const struct statx& st, int dstDir, const char* dstName)
{
    std::string tmp;
    int err = CopyToPassingName(tmp,
                                [&](const char* tmpName) { return CopyEntryData(srcDir, name, st, dstDir, tmpName); });
    if (err == 0 && (err = PlaceNoReplace(dstDir, tmp.c_str(), dstDir, dstName, false)) != 0)
        ::unlinkat(dstDir, tmp.c_str(), 0);
    return err;
}

// For a folder that could not be opened as one: copies it when it is a link now.
// Returns 0, or an errno value (ENOTDIR when it is something else).
int CopyIfLink(int srcDir, const char* name, int dstDir, const char* dstName)
{
    struct statx st;
    if (!StatEntry(srcDir, name, st))
        return errno;
    if (!S_ISLNK(st.stx_mode))
        return ENOTDIR;
    return CopyLinkNoReplace(srcDir, name, st, dstDir, dstName);
}

// The name part of a device path.
LPCWSTR NamePart(LPCWSTR pszPath)
{
    LPCWSTR pszName = pszPath;
    for (LPCWSTR p = pszPath; *p != 0; ++p) {
        if (*p == u'\\')
            pszName = p + 1;
    }
    return pszName;
}

struct ListedFolder;

// An entry of a folder being copied, as its listing gave it.
struct Listed {
    std::string name;
    std::u16string device;
    unsigned char type = DT_UNKNOWN;
    bool bVisited = false;  // the read-ahead has passed it
    bool bQueued = false;   // its copy is in the queue, as job number `job`
    std::size_t job = 0;
    std::unique_ptr<ListedFolder> sub;  // a folder, as the read-ahead opened and listed it
};

// A folder of the source, opened and listed whole by the read-ahead before the walk comes
// to it. It holds a descriptor, so the read-ahead keeps only so many.
struct ListedFolder {
    explicit ListedFolder(std::size_t& nLive) : m_nLive(nLive) { ++m_nLive; }
    ~ListedFolder() { --m_nLive; }
    ListedFolder(const ListedFolder&) = delete;
    ListedFolder& operator=(const ListedFolder&) = delete;

    std::shared_ptr<Fd> src;  // null when it could not be opened as a folder
    int openError = 0;
    dev_t device = 0;  // what was opened, to be found again under its name
    ino_t inode = 0;
    std::vector<Listed> entries;
    bool bWhole = false;  // listed to its end
    int listError = 0;
    bool bGivenUp = false;  // the walk copies nothing of it: the read-ahead passes it by

private:
    std::size_t& m_nLive;
};

class CopyWalk {
public:
    CopyWalk(LPCWSTR pszSource, LPCWSTR pszTarget, FolderCopyFailedFn pfnFailed, void* pContext,
             CFileOperation* pOperation)
        : m_source(pszSource),
          m_target(pszTarget),
          m_pfnFailed(pfnFailed),
          m_pContext(pContext),
          m_pOperation(pOperation),
          m_ahead(pOperation)
    {
    }

    // Copies what the source folder holds into the target folder; FALSE once stopped.
    // Takes both descriptors. bWhole: whether the source could be listed to its end.
    bool Fill(Fd source, Fd target, bool& bWhole)
    {
        // Every file of the tree is written ahead as an unnamed file of the top target
        // folder, whose file system holds every folder the walk makes, and linked into its
        // own folder once that is made and the file is named.
        m_unnamedDir = std::make_shared<Fd>(std::move(target));
        m_root = ListFolder(source.Release(), 0, false);
        m_aheadFrames.reserve(kLeadFolders);
        if (m_root->src != nullptr)
            m_aheadFrames.push_back({m_root.get(), 0, m_source.Length(), m_target.Length()});
        const bool bGoesOn = FillListed(*m_root, m_unnamedDir->Get());
        bWhole = m_root->bWhole;
        if (m_root->src == nullptr)
            m_nListError = m_root->openError;
        return bGoesOn;
    }

    // Why the last folder could not be listed to its end.
    int ListError() const { return m_nListError != 0 ? m_nListError : EIO; }

private:
    // How far the read-ahead runs before the walk: in copies queued, and in folders held
    // open (those the walk is inside count too).
    static constexpr std::size_t kLeadCopies = 256;
    static constexpr std::size_t kLeadFolders = 96;

    void Report(FolderCopyFailure failure, LPCWSTR pszName, LPCWSTR pszTarget, int err) const
    {
        if (m_pfnFailed != nullptr)
            m_pfnFailed(m_pContext, failure, pszName, pszTarget, ErrorFromErrno(err));
    }

    // Lists the folder open on folderFd (taken; -1 with openError for one that could not
    // be opened) whole, in the order of its listing. bInTurn: listed as the walk comes to
    // it, its entries are not read ahead.
    std::unique_ptr<ListedFolder> ListFolder(int folderFd, int openError, bool bInTurn)
    {
        auto folder = std::make_unique<ListedFolder>(m_nLiveFolders);
        if (folderFd < 0) {
            folder->openError = openError;
            return folder;
        }
        folder->src = std::make_shared<Fd>(folderFd);
        struct stat st;
        if (!bInTurn && ::fstat(folderFd, &st) == 0) {
            folder->device = st.st_dev;
            folder->inode = st.st_ino;
        }
        alignas(struct dirent64) char buffer[16384];
        while (true) {
            const ssize_t n = ::getdents64(folderFd, buffer, sizeof buffer);
            if (n == 0) {
                folder->bWhole = true;
                break;
            }
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                folder->listError = errno;
                break;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += entry->d_reclen;
                if (IsDotOrDotDot(entry->d_name))
                    continue;
                Listed& listed = folder->entries.emplace_back();
                listed.bVisited = bInTurn;
                listed.name = entry->d_name;
                DeviceNameOf(entry->d_name, listed.device);
                listed.type = EntryType(folderFd, entry->d_name, entry->d_type);
            }
        }
        return folder;
    }

    // The read-ahead takes one more entry of the source in the walk's order: a file is
    // queued to be copied ahead, a folder is opened and listed (never through a link),
    // and nothing is made in the target. FALSE at the end of the tree.
    bool ReadOneAhead()
    {
        while (!m_aheadFrames.empty()) {
            Frame& frame = m_aheadFrames.back();
            if (frame.pFolder->bGivenUp || frame.next >= frame.pFolder->entries.size()) {
                m_aheadFrames.pop_back();
                continue;
            }
            ListedFolder& folder = *frame.pFolder;
            Listed& listed = folder.entries[frame.next++];
            listed.bVisited = true;
            // An entry whose path cannot be held is reported by the walk and not entered.
            const std::size_t srcLen = frame.srcLen + 1 + listed.device.size();
            const std::size_t dstLen = frame.dstLen + 1 + listed.device.size();
            if (srcLen > MAX_PATH - 1 || dstLen > MAX_PATH - 1)
                return true;
            if (listed.type == DT_REG) {
                listed.job = m_ahead.Add(folder.src, listed.name, m_unnamedDir);
                listed.bQueued = true;
                ++m_nQueued;
            } else if (listed.type == DT_DIR) {
                const int sub = OpenSubfolder(folder.src->Get(), listed.name.c_str());
                listed.sub = ListFolder(sub, errno, false);
                if (listed.sub->src != nullptr)
                    m_aheadFrames.push_back({listed.sub.get(), 0, srcLen, dstLen});
            }
            return true;
        }
        return false;
    }

    // Before the walk comes to `listed`: the read-ahead has passed it, and runs its lead.
    void ReadAheadOf(const Listed& listed)
    {
        while (!listed.bVisited && ReadOneAhead()) {
        }
        while (m_nQueued < m_nTaken + kLeadCopies && m_nLiveFolders < kLeadFolders && ReadOneAhead()) {
        }
    }

    // The walk copies nothing of the folder: the read-ahead leaves it, and whatever of it
    // is queued is dropped as the walk takes the next copy.
    void GiveUp(ListedFolder& folder)
    {
        folder.bGivenUp = true;
        for (std::size_t i = 0; i < m_aheadFrames.size(); ++i) {
            if (m_aheadFrames[i].pFolder == &folder) {
                m_aheadFrames.resize(i);
                break;
            }
        }
    }

    // Whether the folder the read-ahead opened is still the one named `name` in srcDir.
    static bool StillNamed(const ListedFolder& folder, int srcDir, const char* name)
    {
        struct statx st;
        return folder.src != nullptr && folder.inode != 0 &&
               ::statx(srcDir, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_INO, &st) == 0 &&
               S_ISDIR(st.stx_mode) && st.stx_ino == folder.inode &&
               makedev(st.stx_dev_major, st.stx_dev_minor) == folder.device;
    }

    // Copies the folder's listed entries into dstDir; FALSE once stopped.
    bool FillListed(ListedFolder& folder, int dstDir)
    {
        const int srcDir = folder.src != nullptr ? folder.src->Get() : -1;
        for (Listed& listed : folder.entries) {
            ReadAheadOf(listed);
            const std::size_t srcLen = m_source.Length();
            const std::size_t dstLen = m_target.Length();
            const bool bTargetFits = m_target.Push(listed.device);
            // An entry whose own path or target cannot be named is reported with its
            // target, or the folder it was to go into.
            if (!m_source.Push(listed.device) || !bTargetFits) {
                Report(FolderCopyFailure::Copy, listed.device.c_str(), m_target.Get(), ENAMETOOLONG);
                m_source.Pop(srcLen);
                m_target.Pop(dstLen);
                continue;
            }
            if (!CopyEntry(srcDir, listed, dstDir))
                return false;
            m_source.Pop(srcLen);
            m_target.Pop(dstLen);
        }
        m_nListError = folder.listError;
        return true;
    }

    // Copies the entry that the walk's paths name now, `name` in srcDir, to the same name
    // in dstDir. FALSE once stopped.
    bool CopyEntry(int srcDir, Listed& listed, int dstDir)
    {
        const char* name = listed.name.c_str();
        const unsigned char type = listed.type;
        if (type == DT_DIR)
            return CopySubfolder(srcDir, listed, dstDir);
        int err;
        if (type == DT_REG) {
            AheadCopy ahead;
            if (listed.bQueued) {
                m_ahead.Take(listed.job, ahead);
                m_nTaken = listed.job + 1;
            }
            if (listed.bQueued && (ahead.kind != AheadCopy::CopyHere || ahead.bSourceOpen)) {
                if (!NameEntry(m_pOperation, m_source.Get(), ahead.cbBytes))
                    return false;
                err = PlaceAhead(ahead, dstDir, name, WatchOf(m_pOperation));
            } else {
                SourceFile src;
                err = OpenSourceFile(srcDir, name, src);
                if (!NameEntry(m_pOperation, m_source.Get(), err == 0 ? static_cast<ULONGLONG>(src.st.st_size) : 0))
                    return false;
                if (err == 0)
                    err = CopyOpenedFileNoReplace(src, dstDir, name, WatchOf(m_pOperation));
            }
            if (err == ECANCELED)
                return false;  // cut short by the stop, and gone
        } else {
            struct statx st;
            const bool bKnown = StatEntry(srcDir, name, st);
            err = bKnown ? 0 : errno;
            const bool bLink = bKnown && S_ISLNK(st.stx_mode);
            if (!NameEntry(m_pOperation, m_source.Get(), bLink ? st.stx_size : 0))
                return false;
            // Devices, pipes and sockets are not copied; a link is copied as a link.
            if (err == 0 && !bLink)
                err = EPERM;
            if (err == 0)
                err = CopyLinkNoReplace(srcDir, name, st, dstDir, name);
        }
        if (err != 0)
            Report(FolderCopyFailure::Copy, NamePart(m_source.Get()), m_target.Get(), err);
        return true;
    }

    bool CopySubfolder(int srcDir, Listed& listed, int dstDir)
    {
        if (!NameEntry(m_pOperation, m_source.Get(), 0))
            return false;
        const char* name = listed.name.c_str();
        // Opened before anything is made for it: one that is gone, or is no longer a
        // folder, since it was listed leaves no empty folder behind. What the read-ahead
        // opened is taken only if its name still holds it; else it is opened now.
        if (listed.sub != nullptr && !StillNamed(*listed.sub, srcDir, name)) {
            GiveUp(*listed.sub);
            listed.sub.reset();
        }
        if (listed.sub == nullptr) {
            const int fd = OpenSubfolder(srcDir, name);
            listed.sub = ListFolder(fd, errno, true);
        }
        ListedFolder& sub = *listed.sub;
        const int openError = sub.src != nullptr ? 0 : sub.openError;
        bool bWhole = false;
        if (openError == ENOENT || openError == ENOTDIR || openError == ELOOP) {
            // A link by now is copied as the link it is, as any link the walk lists.
            const int err = openError == ENOENT ? ENOENT : CopyIfLink(srcDir, name, dstDir, name);
            if (err != 0)
                Report(FolderCopyFailure::Copy, NamePart(m_source.Get()), m_target.Get(), err);
        } else if (::mkdirat(dstDir, name, 0777) != 0) {
            Report(FolderCopyFailure::CreateFolder, NamePart(m_source.Get()), m_target.Get(), errno);
        } else {
            // A folder that cannot be read is made, empty, and reported.
            Fd dstSub(OpenSubfolder(dstDir, name));
            int err = openError != 0 ? openError : dstSub.Valid() ? 0 : errno;
            if (err == 0) {
                if (!FillListed(sub, dstSub.Get()))
                    return false;
                bWhole = sub.bWhole;
                err = ListError();
            }
            if (!bWhole)
                Report(FolderCopyFailure::Copy, NamePart(m_source.Get()), m_target.Get(), err);
        }
        GiveUp(sub);  // done with, whole or not
        listed.sub.reset();
        return true;
    }

    // Where the read-ahead stands in one folder it is inside.
    struct Frame {
        ListedFolder* pFolder;
        std::size_t next;    // its next entry to read ahead
        std::size_t srcLen;  // the lengths of its source and target device paths
        std::size_t dstLen;
    };

    WalkPath m_source;
    WalkPath m_target;
    FolderCopyFailedFn m_pfnFailed;
    void* m_pContext;
    CFileOperation* m_pOperation;
    int m_nListError = 0;
    std::size_t m_nLiveFolders = 0;
    std::unique_ptr<ListedFolder> m_root;
    std::shared_ptr<Fd> m_unnamedDir;
    std::vector<Frame> m_aheadFrames;
    std::size_t m_nQueued = 0;  // copies queued by the read-ahead
    std::size_t m_nTaken = 0;   // copies taken by the walk, and those passed over
    CopyAhead m_ahead;
};

}  // namespace

BOOL DeleteFolderContents(LPCWSTR pszFolder, CFileOperation* pOperation)
{
    return Guarded(FALSE, [&] {
        Fd folder = OpenDeviceFolder(pszFolder);
        if (!folder.Valid()) {
            FailErrno(errno);
            return TRUE;  // nothing inside can be reached, so nothing goes
        }
        DeleteWalk walk(pszFolder, pOperation);
        const bool bGoesOn = walk.Empty(folder.Release());
        SetLastError(ErrorFromErrno(walk.FirstError()));
        return bGoesOn ? TRUE : FALSE;
    });
}

BOOL CopyFolderContents(LPCWSTR pszSource, LPCWSTR pszTarget, FolderCopyFailedFn pfnFailed, void* pContext,
                        CFileOperation* pOperation)
{
    return Guarded(FALSE, [&] {
        Fd source = OpenDeviceFolder(pszSource);
        int err = source.Valid() ? 0 : errno;
        Fd target = source.Valid() ? OpenDeviceFolder(pszTarget) : Fd();
        if (source.Valid() && !target.Valid())
            err = errno;
        bool bWhole = false;
        if (target.Valid()) {
            CopyWalk walk(pszSource, pszTarget, pfnFailed, pContext, pOperation);
            if (!walk.Fill(std::move(source), std::move(target), bWhole))
                return FALSE;
            err = walk.ListError();
        }
        // Nothing, or not all, of the folder could be listed.
        if (!bWhole && pfnFailed != nullptr && pszSource != nullptr && pszTarget != nullptr)
            pfnFailed(pContext, FolderCopyFailure::Copy, NamePart(pszSource), pszTarget, ErrorFromErrno(err));
        return TRUE;
    });
}

BOOL CopyFolder(LPCWSTR pszSource, LPCWSTR pszTarget, FolderCopyFailedFn pfnFailed, void* pContext,
                CFileOperation* pOperation)
{
    return Guarded(FALSE, [&] {
        if (pszSource == nullptr || pszTarget == nullptr)
            return TRUE;
        auto report = [&](FolderCopyFailure failure, DWORD dwError) {
            if (pfnFailed != nullptr)
                pfnFailed(pContext, failure, NamePart(pszSource), pszTarget, dwError);
        };
        // Opened before the target is made, as each subfolder is.
        Fd source = OpenDeviceFolder(pszSource);
        if (!source.Valid()) {
            const int err = errno;
            // A link by now is copied as the link it is, as the list copies its links.
            Entry entry;
            const bool bLink = (err == ELOOP || err == ENOTDIR) && LookUpEntry(pszSource, entry) &&
                               S_ISLNK(entry.st.stx_mode);
            if (!bLink)
                report(FolderCopyFailure::Copy, ErrorFromErrno(err));
            else if (!CopyFileW(pszSource, pszTarget, TRUE))
                report(FolderCopyFailure::Copy, GetLastError());
            return TRUE;
        }
        if (!CreateDirectoryW(pszTarget, nullptr)) {
            report(FolderCopyFailure::CreateFolder, GetLastError());
            return TRUE;
        }
        Fd target = OpenDeviceFolder(pszTarget);
        int listError = target.Valid() ? 0 : errno;
        bool bWhole = false;
        if (target.Valid()) {
            CopyWalk walk(pszSource, pszTarget, pfnFailed, pContext, pOperation);
            if (!walk.Fill(std::move(source), std::move(target), bWhole))
                return FALSE;
            listError = walk.ListError();
        }
        if (!bWhole)
            report(FolderCopyFailure::Copy, ErrorFromErrno(listError));
        return TRUE;
    });
}

namespace {

// The count beside a copy or delete: the walk's own order and rules, without the names.
class CountWalk {
public:
    CountWalk(bool bBytes, CFileOperation* pOperation) : m_bBytes(bBytes), m_pOperation(pOperation) {}

    // FALSE once called off. Takes the descriptor.
    bool Count(int folderFd)
    {
        Listing listing(folderFd);
        if (!listing.Valid())
            return true;
        const int dirFd = listing.DirFd();
        while (const struct dirent* entry = listing.Next()) {
            if (m_pOperation != nullptr && !m_pOperation->CountGoesOn())
                return false;
            ++nEntries;
            const unsigned char type = EntryType(dirFd, entry);
            if (type == DT_DIR) {
                const int sub = OpenSubfolder(dirFd, entry->d_name);
                if (sub >= 0 && !Count(sub))
                    return false;
            } else if (type == DT_REG && m_bBytes) {
                struct statx st;
                if (::statx(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_SIZE, &st) == 0)
                    cbBytes += st.stx_size;
            }
        }
        return true;
    }

    DWORD nEntries = 0;
    ULONGLONG cbBytes = 0;

private:
    bool m_bBytes;
    CFileOperation* m_pOperation;
};

}  // namespace

BOOL CountFolderContents(LPCWSTR pszFolder, BOOL bBytes, CFileOperation* pOperation, DWORD* pnEntries,
                         ULONGLONG* pcbBytes)
{
    return Guarded(FALSE, [&] {
        Fd folder = OpenDeviceFolder(pszFolder);
        if (!folder.Valid())
            return TRUE;
        CountWalk walk(bBytes != FALSE, pOperation);
        const bool bWhole = walk.Count(folder.Release());
        if (pnEntries != nullptr)
            *pnEntries += walk.nEntries;
        if (pcbBytes != nullptr)
            *pcbBytes += walk.cbBytes;
        return bWhole ? TRUE : FALSE;
    });
}
