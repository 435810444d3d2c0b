// The system image lists: icons from the desktop's theme, with a folder and a file drawn
// here for machines that have no theme. Each icon goes into both lists at the same index.
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include "platform/shell/shell_internal.h"

namespace {

constexpr int kSmall = 16;
constexpr int kLarge = 32;

QPixmap Blank(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A sheet of paper with a folded corner.
QPixmap DrawFile(int size)
{
    QPixmap pixmap = Blank(size);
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
QPixmap DrawFolder(int size)
{
    QPixmap pixmap = Blank(size);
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

// An icon at exactly size x size, centred when the theme gives a smaller one.
QPixmap Render(const QIcon& icon, int size)
{
    QPixmap pixmap = icon.pixmap(QSize(size, size));
    if (pixmap.size() == QSize(size, size) && pixmap.devicePixelRatio() == 1.0)
        return pixmap;
    QPixmap framed = Blank(size);
    QPainter p(&framed);
    QSize drawn = pixmap.size() / pixmap.devicePixelRatio();
    drawn.scale(QSize(size, size), Qt::KeepAspectRatio);
    p.drawPixmap(QRect(QPoint((size - drawn.width()) / 2, (size - drawn.height()) / 2), drawn), pixmap);
    return framed;
}

struct SystemLists {
    ImageListData small;
    ImageListData large;
    QHash<QString, int> byThemeName;

    SystemLists()
    {
        small.cx = small.cy = kSmall;
        large.cx = large.cy = kLarge;
        if (!QGuiApplication::instance())
            return;  // no pixmaps without a GUI; the indexes stay valid as numbers only
        Add(DrawFile(kSmall), DrawFile(kLarge));
        const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
        if (folder.isNull())
            Add(DrawFolder(kSmall), DrawFolder(kLarge));
        else
            Add(Render(folder, kSmall), Render(folder, kLarge));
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

int shell::IconIndexForTheme(const QString& iconName, const QString& genericIconName)
{
    SystemLists& lists = Lists();
    if (!QGuiApplication::instance() || lists.small.Count() < 2)
        return kFileIcon;
    for (const QString& name : {iconName, genericIconName}) {
        if (name.isEmpty())
            continue;
        auto found = lists.byThemeName.constFind(name);
        if (found != lists.byThemeName.constEnd())
            return found.value();
        if (!QIcon::hasThemeIcon(name))
            continue;
        const QIcon icon = QIcon::fromTheme(name);
        int index = lists.Add(Render(icon, kSmall), Render(icon, kLarge));
        lists.byThemeName.insert(name, index);
        return index;
    }
    return kFileIcon;
}
