/*
 * Turns XPM data into pixmaps with the mask colour made transparent, and cuts strips into equal
 * images; the two functions share no state.
 */
#include "platform/afx/xpm.h"

#include <QImage>

QPixmap AfxPixmapFromXpm(const char* const* ppXpm)
{
    if (ppXpm == nullptr || ppXpm[0] == nullptr)
        return QPixmap();
    const QPixmap loaded(ppXpm);
    if (loaded.isNull())
        return loaded;
    QImage image = loaded.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb magenta = qRgb(0xFF, 0x00, 0xFF);
    bool bChanged = false;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Partly transparent pixels are left alone; a match becomes 0, which is fully
            // transparent.
            if (qAlpha(line[x]) == 0xFF && (line[x] & 0x00FFFFFF) == (magenta & 0x00FFFFFF)) {
                line[x] = 0;
                bChanged = true;
            }
        }
    }
    return bChanged ? QPixmap::fromImage(image) : loaded;
}

QList<QPixmap> AfxCutStrip(const QPixmap& strip, int cx, int nImages)
{
    QList<QPixmap> images;
    // Four images of 16 pixels need a width of 64; in a strip of 70 the last 6 columns go unused.
    if (strip.isNull() || cx <= 0 || nImages <= 0 || strip.width() < cx * nImages)
        return images;
    images.reserve(nImages);
    for (int i = 0; i < nImages; ++i)
        images.append(strip.copy(i * cx, 0, cx, strip.height()));
    return images;
}
