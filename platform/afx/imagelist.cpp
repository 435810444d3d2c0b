// Image lists: a bitmap resource cut into equally wide images, a list that the shell owns,
// or one image that the platform drew (a drag image); and icons copied out of them.
#include "platform/afx/imagelist.h"

#include <QGuiApplication>
#include <QImage>

#include <new>

#include "platform/afx/icon_data.h"
#include "platform/afx/imagelist_data.h"
#include "platform/afx/resources.h"

CImageList::CImageList() : m_hImageList(nullptr), m_bOwner(false) {}

CImageList::~CImageList()
{
    // An attached list belongs to someone else and outlives this object.
    if (m_bOwner)
        delete m_hImageList;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int /*nGrow*/, COLORREF crMask)
{
    // A second Create would lose the list already held, and the width is a divisor further down.
    // QPixmap needs the application object.
    if (m_hImageList || cx <= 0 || !QGuiApplication::instance())
        return FALSE;
    const BitmapResource* pBitmap = AfxFindBitmap(nBitmapID);
    if (!pBitmap || !pBitmap->ppXpm)
        return FALSE;
    // This format stores a pixel as one 32-bit QRgb, which the mask loop relies on when it casts
    // the scan lines.
    QImage strip = QPixmap(pBitmap->ppXpm).toImage().convertToFormat(QImage::Format_ARGB32);
    if (strip.isNull() || strip.width() < cx)
        return FALSE;
    if (crMask != CLR_NONE) {
        // COLORREF keeps red in its lowest byte, QRgb keeps blue there: a mask of 0x000000FF (red)
        // becomes 0xFFFF0000.
        const QRgb mask = qRgb(static_cast<int>(crMask & 0xFF), static_cast<int>((crMask >> 8) & 0xFF),
                               static_cast<int>((crMask >> 16) & 0xFF));
        for (int y = 0; y < strip.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x) {
                // Alpha is left out of the comparison; a match becomes fully transparent.
                if ((line[x] & 0x00FFFFFF) == (mask & 0x00FFFFFF))
                    line[x] = 0;
            }
        }
    }
    auto* pData = new (std::nothrow) ImageListData;
    if (!pData)
        return FALSE;
    pData->cx = cx;
    pData->cy = strip.height();
    // A remainder is dropped: a strip 70 wide cut at 16 gives 4 images and leaves the last 6
    // columns unused. The width check above ensures at least one image.
    const int nImages = strip.width() / cx;
    pData->images.reserve(static_cast<std::size_t>(nImages));
    for (int i = 0; i < nImages; ++i)
        pData->images.push_back(QPixmap::fromImage(strip.copy(i * cx, 0, cx, strip.height())));
    m_hImageList = pData;
    m_bOwner = true;
    return TRUE;
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    if (m_hImageList || !hImageList)
        return FALSE;
    m_hImageList = hImageList;
    m_bOwner = false;
    return TRUE;
}

// Ownership goes with the handle: a list made by Create is no longer freed by the destructor, so
// the caller has to see to it.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    m_bOwner = false;
    return h;
}

int CImageList::GetImageCount() const
{
    return m_hImageList ? m_hImageList->Count() : 0;
}

CImageList* ImageListData::NewList(const QPixmap& image)
{
    if (image.isNull())
        return nullptr;
    auto* pData = new (std::nothrow) ImageListData;
    auto* pList = new (std::nothrow) CImageList;
    // Either allocation may have failed alone; deleting the null one is harmless.
    if (!pData || !pList) {
        delete pData;
        delete pList;
        return nullptr;
    }
    // The size in layout units, not in pixels: an image of 64 by 64 pixels at a device pixel ratio
    // of 2 counts as 32 by 32.
    const QSize size = image.deviceIndependentSize().toSize();
    pData->cx = size.width();
    pData->cy = size.height();
    pData->images.push_back(image);
    pList->m_hImageList = pData;
    pList->m_bOwner = true;
    return pList;
}

HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT /*flags*/)
{
    const QPixmap* pImage = himl != nullptr ? himl->Image(i) : nullptr;
    if (pImage == nullptr || pImage->isNull())
        return nullptr;
    return new (std::nothrow) HICON__{*pImage};
}

BOOL DestroyIcon(HICON hIcon)
{
    if (hIcon == nullptr)
        return FALSE;
    delete hIcon;
    return TRUE;
}
