#include "platform/afx/device_units.h"

#include <QApplication>
#include <QFontMetricsF>

#include <cmath>
#include <limits>

namespace {

// The handheld's system font, 8 points: its average character width in pixels.
constexpr double kDeviceAverageCharWidth = 5.0;

// The average character width as the old platform measured it for dialog units: the
// advance of the 52 letters over 52.
double AverageCharWidth(const QFont& font)
{
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
}

int Rounded(double value)
{
    if (!(value < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    if (!(value > static_cast<double>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::lround(value));
}

}  // namespace

double AfxDeviceScale()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 1.0;
    // Measured once per font: layouts ask often, and the font seldom changes.
    static QString s_key;
    static double s_scale = 1.0;
    const QFont font = QApplication::font();
    const QString key = font.key();
    if (key != s_key) {
        const double cx = AverageCharWidth(font);
        s_scale = cx > 0 ? cx / kDeviceAverageCharWidth : 1.0;
        s_key = key;
    }
    return s_scale;
}

int AfxDeviceToPixels(int cxDevice)
{
    return Rounded(cxDevice * AfxDeviceScale());
}

int AfxPixelsToDevice(int cxPixels)
{
    return Rounded(cxPixels / AfxDeviceScale());
}
