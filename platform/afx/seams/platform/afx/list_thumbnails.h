// Inside the platform only: the pictures that a list shows for its rows in the large icons
// view. A row is asked for its file as it is painted, so only rows in view are ever looked
// up; the pictures are read and made on workers, a few at a time, and a row shows its type
// icon until its picture comes. A request whose row has left the view by the time a worker
// is free is dropped.
#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>

#include <deque>
#include <memory>
#include <string>

#include "platform/afx/listctrl.h"

class ListWidget;

class ListThumbnails : public QObject {
    Q_OBJECT
public:
    // The side of the square that a picture fits in.
    static constexpr int kSide = 64;

    explicit ListThumbnails(ListWidget* pList);
    ~ListThumbnails() override;

    void SetSource(PFNLVGETFILE pfn, LPARAM lParamSource);
    bool Enabled() const { return m_pfn != nullptr; }
    // The row's picture when it has come; otherwise it is asked for (once) and null.
    const QPixmap* Picture(int nRow, LPARAM lParamItem);
    // Everything known is forgotten (the source changed).
    void Clear();

    // For tests: requests queued or in flight.
    int Pending() const { return static_cast<int>(m_pending.size()); }

    struct Channel;

private:
    struct Request {
        QString key;
        std::u16string path;
        int nRow;
        bool bRemote;
    };
    // The key of the row's file (path and write time), or empty for a row without one.
    QString KeyOf(LPARAM lParamItem, std::u16string* pPath) const;
    bool InView(int nRow, const QString& key) const;
    bool IsRemote(const std::u16string& path);
    void Dispatch();
    void OnDone(const QString& key, const QImage& image, bool bRemote);

    ListWidget* m_pList;
    PFNLVGETFILE m_pfn = nullptr;
    LPARAM m_lParamSource = 0;
    // A null pixmap: the file has no picture.
    QCache<QString, QPixmap> m_pictures;
    QSet<QString> m_pending;
    std::deque<Request> m_queue;
    int m_nLocal = 0;   // in flight
    int m_nRemote = 0;  // in flight
    bool m_bDispatchQueued = false;
    std::u16string m_strKindFolder;
    bool m_bKindRemote = false;
    std::shared_ptr<Channel> m_pChannel;
};
