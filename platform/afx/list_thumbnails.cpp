/*
 * Reads pictures for list rows on worker threads and keeps the finished ones in a bounded cache
 * keyed by path and write time. Picture returns a cached pixmap or queues a request; Dispatch
 * hands the requests still in view to the work queue, within separate limits for local and remote
 * files. A worker posts its image through the shared Channel to OnDone, which caches it, repaints
 * and dispatches again. Workers touch just their Job and the Channel, so the Channel alone has a
 * lock.
 */
#include "platform/afx/list_thumbnails.h"

#include <mutex>

#include "platform/afx/list_widget.h"
#include "platform/afx/thumbnail_cache.h"
#include "platform/win32/mounts.h"
#include "platform/win32/work_queue.h"

namespace {

// Workers reading pictures at once: a local disk answers fast, and the pool is shared with
// the listings; a remote mount is asked one file at a time.
constexpr int kLocalInFlight = 2;
constexpr int kRemoteInFlight = 1;
// Pictures kept, about 16 KiB each at most.
constexpr int kKept = 1500;

}  // namespace

// How a worker's answer finds its list, which may have gone meanwhile.
struct ListThumbnails::Channel {
    std::mutex mutex;
    ListThumbnails* pOwner = nullptr;

    void Post(const QString& key, const QImage& image, bool bRemote)
    {
        // Held until the call is queued, so the destructor, which takes the same mutex to clear
        // pOwner, cannot complete between the test and the post.
        std::lock_guard lock(mutex);
        if (pOwner) {
            ListThumbnails* pTo = pOwner;
            // Queued, so that OnDone runs on the owner's thread, where pixmaps may be made. Qt
            // drops the call if the owner is destroyed before it is delivered.
            QMetaObject::invokeMethod(
                pTo, [pTo, key, image, bRemote] { pTo->OnDone(key, image, bRemote); }, Qt::QueuedConnection);
        }
    }
};

namespace {

struct Job {
    // Shared, so the Channel outlives the list for as long as a worker still has to post.
    std::shared_ptr<ListThumbnails::Channel> pChannel;
    QString key;
    std::u16string path;
    bool bRemote;
};

DWORD ReadPicture(LPVOID pvJob)
{
    // The worker owns the job from here and frees it on return.
    std::unique_ptr<Job> pJob(static_cast<Job*>(pvJob));
    const QImage image = thumbs::PictureOfDeviceFile(pJob->path.c_str(), pJob->bRemote, ListThumbnails::kSide);
    pJob->pChannel->Post(pJob->key, image, pJob->bRemote);
    return 0;
}

}  // namespace

ListThumbnails::ListThumbnails(ListWidget* pList)
    : QObject(pList),
      m_pList(pList),
      m_pictures(kKept),
      m_pChannel(std::make_shared<Channel>())
{
    m_pChannel->pOwner = this;
}

ListThumbnails::~ListThumbnails()
{
    std::lock_guard lock(m_pChannel->mutex);
    m_pChannel->pOwner = nullptr;
}

void ListThumbnails::SetSource(PFNLVGETFILE pfn, LPARAM lParamSource)
{
    m_pfn = pfn;
    m_lParamSource = lParamSource;
    Clear();
}

void ListThumbnails::Clear()
{
    m_pictures.clear();
    m_queue.clear();
    // Those in flight still come back, and are kept then.
}

QString ListThumbnails::KeyOf(LPARAM lParamItem, std::u16string* pPath) const
{
    WCHAR szPath[MAX_PATH];
    FILETIME ftWrite{};
    if (!m_pfn || !m_pfn(lParamItem, szPath, MAX_PATH, &ftWrite, m_lParamSource))
        return QString();
    szPath[MAX_PATH - 1] = 0;
    QString key = QString::fromUtf16(szPath);
    if (pPath)
        *pPath = szPath;
    // A rewritten file gets a new key and so a new picture. High word 1 and low word 2 give the
    // suffix 100000002, after a newline that no Windows file name can contain.
    key += QLatin1Char('\n');
    key += QString::number((static_cast<qulonglong>(ftWrite.dwHighDateTime) << 32) | ftWrite.dwLowDateTime, 16);
    return key;
}

const QPixmap* ListThumbnails::Picture(int nRow, LPARAM lParamItem)
{
    std::u16string path;
    const QString key = KeyOf(lParamItem, &path);
    if (key.isEmpty())
        return nullptr;
    if (const QPixmap* pPicture = m_pictures.object(key))
        return pPicture->isNull() ? nullptr : pPicture;
    if (!m_pending.contains(key)) {
        m_pending.insert(key);
        // Worked out before the path is moved into the request.
        const bool bRemote = IsRemote(path);
        m_queue.push_back(Request{key, std::move(path), nRow, bRemote});
        // After the paint that asked: the rest of the rows in view ask in the same one.
        if (!m_bDispatchQueued) {
            m_bDispatchQueued = true;
            QMetaObject::invokeMethod(this, &ListThumbnails::Dispatch, Qt::QueuedConnection);
        }
    }
    return nullptr;
}

bool ListThumbnails::IsRemote(const std::u16string& path)
{
    const std::size_t slash = path.rfind(u'\\');
    // "\Storage\a.jpg" gives "\Storage", and "\a.jpg" gives the root "\". The last folder's answer
    // is remembered, so neighbouring rows of one folder cost one lookup.
    std::u16string folder = slash == std::u16string::npos || slash == 0 ? u"\\" : path.substr(0, slash);
    if (folder != m_strKindFolder) {
        // Starts as remote, so a lookup that leaves it untouched falls under the stricter limit.
        DWORD dwKind = FILE_SYSTEM_REMOTE;
        ULONGLONG nMount = 0;
        GetFolderFileSystem(folder.c_str(), &dwKind, &nMount);
        m_strKindFolder = std::move(folder);
        m_bKindRemote = dwKind != FILE_SYSTEM_LOCAL;
    }
    return m_bKindRemote;
}

bool ListThumbnails::InView(int nRow, const QString& key) const
{
    ListModel* pModel = m_pList->Model();
    if (!pModel->m_bLargeIcons || m_pList->CurrentView() != m_pList->IconView() || !m_pList->isVisible() || nRow < 0 ||
        nRow >= static_cast<int>(pModel->m_rows.size()))
        return false;
    // After a sort or a removal the row number may name another item; comparing keys catches that,
    // and a changed write time as well.
    if (KeyOf(pModel->m_rows[static_cast<std::size_t>(nRow)].lParam, nullptr) != key)
        return false;
    const QAbstractItemView* pView = m_pList->IconView();
    return pView->visualRect(pModel->index(nRow, 0)).intersects(pView->viewport()->rect());
}

void ListThumbnails::Dispatch()
{
    // Cleared first, so that a request made from now on can queue another pass.
    m_bDispatchQueued = false;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        int& nInFlight = it->bRemote ? m_nRemote : m_nLocal;
        // A request whose kind is at its limit is stepped over, not waited for: local files still
        // start while a remote one is being read.
        if (nInFlight >= (it->bRemote ? kRemoteInFlight : kLocalInFlight)) {
            ++it;
            continue;
        }
        Request request = std::move(*it);
        it = m_queue.erase(it);
        // A row scrolled away, or moved by a sort, asks again when it is painted.
        if (!InView(request.nRow, request.key)) {
            m_pending.remove(request.key);
            continue;
        }
        auto* pJob = new Job{m_pChannel, request.key, std::move(request.path), request.bRemote};
        // The long-function flag tells the pool that a remote read may hold its thread for a
        // while.
        if (!QueueUserWorkItem(&ReadPicture, pJob, request.bRemote ? WT_EXECUTELONGFUNCTION : WT_EXECUTEDEFAULT)) {
            // No worker will take this job, so it is freed here, and its key is released so that
            // the row can ask again.
            delete pJob;
            m_pending.remove(request.key);
            continue;
        }
        ++nInFlight;
    }
}

void ListThumbnails::OnDone(const QString& key, const QImage& image, bool bRemote)
{
    int& nInFlight = bRemote ? m_nRemote : m_nLocal;
    nInFlight = std::max(0, nInFlight - 1);
    m_pending.remove(key);
    auto* pPicture = new QPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    // The cache takes ownership of the pixmap, and a null one is stored too, for Picture to find.
    m_pictures.insert(key, pPicture);
    if (!image.isNull() && m_pList->Model()->m_bLargeIcons)
        m_pList->IconView()->viewport()->update();
    // A slot has just come free, so the next waiting request can start.
    Dispatch();
}
