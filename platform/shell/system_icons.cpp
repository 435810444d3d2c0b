// The system image lists: icons from the desktop's theme, with a folder and a file drawn
// here for machines that have no theme. Each icon goes into both lists at the same index,
// made for the finest screen's pixels.
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include "platform/shell/shell_internal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSmall = 16;
constexpr int kLarge = 32;

// The pixels per point that the lists' images are made for; 0 until a test sets its own.
qreal g_ratioForTest = 0;

// The finest screen's ratio: an image made for it is sharp on every screen (at a scale
// factor of 2, the small icons are drawn or taken from the theme at 32 pixels).
qreal PixelRatio()
{
    if (g_ratioForTest > 0)
        return g_ratioForTest;
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? std::max<qreal>(1, qApp->devicePixelRatio())
                                                                        : 1;
}

// A transparent image of size x size points at the lists' ratio.
QPixmap Blank(int size, qreal ratio)
{
    const int pixels = static_cast<int>(std::ceil(size * ratio));
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A sheet of paper with a folded corner, drawn at the ratio's own pixels.
QPixmap DrawFile(int size, qreal ratio)
{
    QPixmap pixmap = Blank(size, ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 16.0;
    QPainterPath sheet;
    sheet.moveTo(3 * s, 1 * s);
    sheet.lineTo(10 * s, 1 * s);
    sheet.lineTo(13.5 * s, 4.5 * s);
    sheet.lineTo(13.5 * s, 15 * s);
    sheet.lineTo(3 * s, 15 * s);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(70, 70, 70), s));
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(sheet);
    QPainterPath fold;
    fold.moveTo(10 * s, 1 * s);
    fold.lineTo(10 * s, 4.5 * s);
    fold.lineTo(13.5 * s, 4.5 * s);
    p.setBrush(QColor(210, 210, 210));
    p.drawPath(fold);
    p.setPen(QPen(QColor(150, 150, 150), s * 0.8));
    for (int line = 0; line < 4; ++line)
        p.drawLine(QPointF(5 * s, (7 + 2 * line) * s), QPointF(11.5 * s, (7 + 2 * line) * s));
    return pixmap;
}

// A manila folder with its tab.
QPixmap DrawFolder(int size, qreal ratio)
{
    QPixmap pixmap = Blank(size, ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 16.0;
    p.setPen(QPen(QColor(140, 100, 20), s));
    p.setBrush(QColor(230, 180, 60));
    QPainterPath back;
    back.moveTo(1 * s, 3 * s);
    back.lineTo(6 * s, 3 * s);
    back.lineTo(7.5 * s, 4.5 * s);
    back.lineTo(15 * s, 4.5 * s);
    back.lineTo(15 * s, 14 * s);
    back.lineTo(1 * s, 14 * s);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(250, 210, 90));
    p.drawRect(QRectF(1 * s, 6.5 * s, 14 * s, 7.5 * s));
    return pixmap;
}

// A theme's icon at exactly size x size points and the ratio's pixels, from the theme's
// image for those pixels where it has one; centred when the theme's is smaller.
QPixmap Render(const QIcon& icon, int size, qreal ratio)
{
    const QPixmap pixmap = icon.pixmap(QSize(size, size), ratio);
    const QPixmap blank = Blank(size, ratio);
    if (pixmap.size() == blank.size()) {
        QPixmap exact = pixmap;
        exact.setDevicePixelRatio(ratio);
        return exact;
    }
    QPixmap framed = blank;
    QPainter p(&framed);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF drawn = pixmap.deviceIndependentSize();
    drawn.scale(QSizeF(size, size), Qt::KeepAspectRatio);
    p.drawPixmap(QRectF(QPointF((size - drawn.width()) / 2, (size - drawn.height()) / 2), drawn), pixmap,
                 QRectF(pixmap.rect()));
    return framed;
}

struct SystemLists {
    ImageListData small;
    ImageListData large;
    QHash<QString, int> byThemeName;

    SystemLists() { Fill(); }

    // The built-in images at their fixed indexes: the file, then the folder, the theme's
    // where it has one.
    void Fill()
    {
        small.cx = small.cy = kSmall;
        large.cx = large.cy = kLarge;
        small.images.clear();
        large.images.clear();
        byThemeName.clear();
        if (!QGuiApplication::instance())
            return;  // no pixmaps without a GUI; the indexes stay valid as numbers only
        const qreal ratio = PixelRatio();
        Add(DrawFile(kSmall, ratio), DrawFile(kLarge, ratio));
        const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
        if (folder.isNull())
            Add(DrawFolder(kSmall, ratio), DrawFolder(kLarge, ratio));
        else
            Add(Render(folder, kSmall, ratio), Render(folder, kLarge, ratio));
    }

    int Add(const QPixmap& s, const QPixmap& l)
    {
        small.images.push_back(s);
        large.images.push_back(l);
        return small.Count() - 1;
    }
};

SystemLists& Lists()
{
    // Lives until the program ends: views keep the handles for their whole life.
    static SystemLists* lists = new SystemLists;
    return *lists;
}

}  // namespace

ImageListData* shell::SystemImageList(bool bSmall)
{
    return bSmall ? &Lists().small : &Lists().large;
}

int shell::IconIndexForTheme(const QStringList& iconNames)
{
    SystemLists& lists = Lists();
    if (!QGuiApplication::instance() || lists.small.Count() < 2)
        return kFileIcon;
    for (const QString& name : iconNames) {
        if (name.isEmpty())
            continue;
        auto found = lists.byThemeName.constFind(name);
        if (found != lists.byThemeName.constEnd())
            return found.value();
        if (!QIcon::hasThemeIcon(name))
            continue;
        const QIcon icon = QIcon::fromTheme(name);
        const qreal ratio = PixelRatio();
        int index = lists.Add(Render(icon, kSmall, ratio), Render(icon, kLarge, ratio));
        lists.byThemeName.insert(name, index);
        return index;
    }
    return kFileIcon;
}

void shell::ResetImageListsForTest(qreal ratio)
{
    g_ratioForTest = ratio;
    Lists().Fill();
    ResetTypeCacheForTest();
}
