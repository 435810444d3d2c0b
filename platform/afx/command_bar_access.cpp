// The command bar as a screen reader walks it: what it shows, and nothing of no size. Qt
// keeps an extension button on every tool bar, hidden until buttons no longer fit, and
// presents it as a nameless check box; here it is left out while hidden, and once shown it
// is a named button that opens the buttons that did not fit (which are hidden meanwhile,
// and left out too). The bar's separators are separators, not nameless panes.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <QToolBar>

#include "platform/afx/frame_parts.h"

namespace {

const char kBarProperty[] = "afxCommandBar";
const QLatin1String kExtensionName("qt_toolbar_ext_button");

bool IsExtension(const QObject* pObject)
{
    return pObject != nullptr && pObject->objectName() == kExtensionName;
}

class CommandBarAccessible : public QAccessibleWidget {
public:
    explicit CommandBarAccessible(QWidget* pBar) : QAccessibleWidget(pBar, QAccessible::ToolBar) {}

    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = Children();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* pChild) const override
    {
        if (pChild == nullptr)
            return -1;
        return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(pChild->object())));
    }

private:
    // As Qt lists a widget's children, without those that are hidden.
    QList<QWidget*> Children() const
    {
        QList<QWidget*> children;
        for (QObject* pObject : widget()->children()) {
            auto* pWidget = qobject_cast<QWidget*>(pObject);
            if (pWidget == nullptr || pWidget->isWindow() || qobject_cast<QMenu*>(pWidget) != nullptr)
                continue;
            if (pWidget->isHidden())
                continue;
            children.push_back(pWidget);
        }
        return children;
    }
};

class ExtensionAccessible : public QAccessibleWidget {
public:
    explicit ExtensionAccessible(QWidget* pButton) : QAccessibleWidget(pButton, QAccessible::ButtonMenu) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("More buttons");
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expanded = static_cast<QAbstractButton*>(widget())->isChecked();
        return state;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            static_cast<QAbstractButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* CommandBarFactory(const QString& key, QObject* pObject)
{
    if (key == QLatin1String("QToolBar") && pObject->property(kBarProperty).toBool())
        return new CommandBarAccessible(static_cast<QWidget*>(pObject));
    const bool bInBar = pObject->parent() != nullptr && pObject->parent()->property(kBarProperty).toBool();
    if (key == QLatin1String("QToolBarExtension") && IsExtension(pObject) && bInBar)
        return new ExtensionAccessible(static_cast<QWidget*>(pObject));
    if (key == QLatin1String("QToolBarSeparator") && bInBar)
        return new QAccessibleWidget(static_cast<QWidget*>(pObject), QAccessible::Separator);
    return nullptr;
}

// An interface that Qt made before the bar was the command bar (while a screen reader
// listened as the window was built) gives way to the bar's own.
void Renew(QObject* pObject)
{
    QAccessibleInterface* pIface = QAccessible::queryAccessibleInterface(pObject);
    if (pIface != nullptr && dynamic_cast<CommandBarAccessible*>(pIface) == nullptr &&
        dynamic_cast<ExtensionAccessible*>(pIface) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(pIface));
}

}  // namespace

void AfxMakeCommandBarAccessible(QToolBar* pToolBar)
{
    static const bool bInstalled = (QAccessible::installFactory(&CommandBarFactory), true);
    (void)bInstalled;
    if (pToolBar == nullptr)
        return;
    pToolBar->setProperty(kBarProperty, true);
    Renew(pToolBar);
    // The separators come later, with the buttons, and find the factory in place.
    for (QObject* pChild : pToolBar->children()) {
        if (IsExtension(pChild))
            Renew(pChild);
    }
}
