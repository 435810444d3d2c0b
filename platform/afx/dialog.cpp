// CDialog: a QDialog built from a template in dialog units. Each control is a child window
// with its id, so that the map's ON_BN_CLICKED entries and GetDlgItem find it. Templates
// that ask for an OK button in the caption get one of the dialog's own, below the
// template's area: a desktop caption has no such button.
#include "platform/afx/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <vector>

#include "platform/afx/icon_data.h"
#include "platform/afx/posted_message.h"
#include "platform/afx/presenter.h"
#include "platform/afx/resources.h"
#include "platform/afx/window_bridge.h"
#include "platform/afx/xpm.h"

namespace {

// The OK button the dialog adds, in dialog units.
constexpr int kOkWidth = 50;
constexpr int kOkHeight = 14;
constexpr int kOkMargin = 5;

QString Text(LPCWSTR psz)
{
    return psz != nullptr ? QString::fromUtf16(psz) : QString();
}

// A static text with prefix processing shows "&x" as x and "&&" as one '&'.
QString WithoutPrefixes(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        plain += text[i];
    }
    return plain;
}

// Dialog units to pixels with the dialog font's base units: four horizontal units to the
// average character width, eight vertical units to the character height.
struct BaseUnits {
    int x = 1;
    int y = 1;
    int X(int du) const { return static_cast<int>(std::lround(du * static_cast<double>(x) / 4.0)); }
    int Y(int du) const { return static_cast<int>(std::lround(du * static_cast<double>(y) / 8.0)); }
};

BaseUnits UnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    BaseUnits units;
    units.x = std::max(1, (metrics.horizontalAdvance(letters) / 26 + 1) / 2);
    units.y = std::max(1, metrics.height());
    return units;
}

bool IsButton(DialogControlKind kind)
{
    return kind == DialogControlKind::PushButton || kind == DialogControlKind::DefPushButton ||
           kind == DialogControlKind::CheckBox || kind == DialogControlKind::AutoCheckBox ||
           kind == DialogControlKind::AutoRadioButton;
}

// A check box whose state only the program sets: a click, by mouse or key, sends the
// command and leaves the check as it was.
class PlainCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};

class DialogWidget : public QDialog {
public:
    DialogWidget(CDialog* pOwner, QWidget* pParent) : QDialog(pParent), m_pOwner(pOwner) {}

    // Enter on the default button and Escape or the close button come here; they go to
    // the dialog's map as the commands IDOK and IDCANCEL, where OnOK and OnCancel decide.
    void accept() override { m_pOwner->RouteCommand(IDOK, CN_COMMAND, nullptr, nullptr); }
    void reject() override { m_pOwner->RouteCommand(IDCANCEL, CN_COMMAND, nullptr, nullptr); }

private:
    CDialog* m_pOwner;
};

// One control of the dialog as a child window.
class DialogItem : public CWnd {
public:
    DialogItem(CDialog* pDialog, const DialogControl& control, const QRect& rect, QButtonGroup* pGroup)
        : m_pDialog(pDialog),
          m_control(control),
          m_rect(rect),
          m_pGroup(pGroup)
    {
    }

    const DialogControl& Control() const { return m_control; }

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == STM_SETIMAGE && m_control.kind == DialogControlKind::Icon)
            return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(lParam))) : 0;
        return CWnd::DefWindowProc(message, wParam, lParam);
    }

    void* CreateWidget(const CREATESTRUCTW& /*cs*/, CWnd* pParentWnd) override
    {
        QWidget* pParent = WindowBridge::Widget(pParentWnd);
        const QString text = Text(m_control.pszText);
        QWidget* pWidget = nullptr;
        switch (m_control.kind) {
        case DialogControlKind::Static:
        case DialogControlKind::StaticNoPrefix: {
            auto* pLabel = new QLabel(pParent);
            pLabel->setTextFormat(Qt::PlainText);
            pLabel->setWordWrap(true);
            pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            pLabel->setText(m_control.kind == DialogControlKind::Static ? WithoutPrefixes(text) : text);
            pWidget = pLabel;
            break;
        }
        case DialogControlKind::Icon: {
            auto* pLabel = new QLabel(pParent);
            pLabel->setAlignment(Qt::AlignCenter);
            if (const IconResource* pIcon = AfxFindIcon(m_control.nIconID)) {
                pLabel->setPixmap(AfxPixmapFromXpm(pIcon->ppXpm32));
                m_rect.setSize(QSize(32, 32));
            }
            pWidget = pLabel;
            break;
        }
        case DialogControlKind::PushButton:
        case DialogControlKind::DefPushButton: {
            auto* pButton = new QPushButton(text, pParent);
            pButton->setAutoDefault(m_control.kind == DialogControlKind::DefPushButton);
            pButton->setDefault(m_control.kind == DialogControlKind::DefPushButton);
            pWidget = pButton;
            break;
        }
        case DialogControlKind::CheckBox:
            pWidget = new PlainCheckBox(text, pParent);
            break;
        case DialogControlKind::AutoCheckBox:
            pWidget = new QCheckBox(text, pParent);
            break;
        case DialogControlKind::AutoRadioButton: {
            // Auto-exclusive stays on, although the group decides the checking: Qt's
            // accessibility announces only auto-exclusive buttons as radio buttons.
            auto* pRadio = new QRadioButton(text, pParent);
            if (m_pGroup != nullptr)
                m_pGroup->addButton(pRadio);
            pWidget = pRadio;
            break;
        }
        case DialogControlKind::GroupBox: {
            auto* pBox = new QGroupBox(text, pParent);
            pBox->setFocusPolicy(Qt::NoFocus);
            pWidget = pBox;
            break;
        }
        case DialogControlKind::Edit:
            pWidget = new QLineEdit(text, pParent);
            break;
        }
        pWidget->setGeometry(m_rect);
        // Disabled: greyed, and neither a click, the focus nor Tab reaches it.
        if ((m_control.dwStyle & WS_DISABLED) != 0)
            pWidget->setEnabled(false);
        if (IsButton(m_control.kind) || m_control.kind == DialogControlKind::Edit)
            pWidget->setFocusPolicy((m_control.dwStyle & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
        if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget);
            pButton != nullptr && m_control.nID != IDC_STATIC) {
            CDialog* pDialog = m_pDialog;
            const UINT nID = m_control.nID;
            QObject::connect(pButton, &QAbstractButton::clicked, pButton,
                             [pDialog, nID]() { pDialog->RouteCommand(nID, CN_COMMAND, nullptr, nullptr); });
        }
        return pWidget;
    }

private:
    // Shows hIcon (none for null), fitted into the control's cell with its aspect kept. The
    // label keeps an image of its own, so the caller may destroy the icon when it likes.
    HICON SetIcon(HICON hIcon)
    {
        const HICON hPrevious = m_hIcon;
        m_hIcon = hIcon;
        auto* pLabel = qobject_cast<QLabel*>(WindowBridge::Widget(this));
        if (pLabel == nullptr)
            return hPrevious;
        QSize fitted;
        if (hIcon != nullptr && !hIcon->image.isNull()) {
            fitted = hIcon->image.deviceIndependentSize().toSize();
            fitted.scale(pLabel->contentsRect().size(), Qt::KeepAspectRatio);
        }
        if (fitted.isEmpty()) {
            pLabel->clear();
            return hPrevious;
        }
        const QPixmap& image = hIcon->image;
        const qreal ratio = pLabel->devicePixelRatioF();
        QPixmap shown = image;
        if (image.size() != fitted * ratio) {
            shown = image.scaled(fitted * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            shown.setDevicePixelRatio(ratio);
        }
        pLabel->setPixmap(shown);
        return hPrevious;
    }

    CDialog* m_pDialog;
    DialogControl m_control;
    QRect m_rect;
    QButtonGroup* m_pGroup;
    HICON m_hIcon = nullptr;  // as STM_SETIMAGE gave it; not ours
};

}  // namespace

struct CDialog::Controls {
    struct Item {
        std::unique_ptr<DialogItem> pWnd;
        int nGroup;  // the radio group, -1 for a control outside any
    };
    const DialogTemplate* pTemplate = nullptr;
    QFont font;
    BaseUnits units;
    QSize size;  // the client area in pixels, the added OK button included
    std::vector<Item> items;
    std::vector<QPointer<QButtonGroup>> groups;

    const Item* Find(int nID) const
    {
        for (const Item& item : items) {
            if (item.pWnd->Control().nID == static_cast<UINT>(nID))
                return &item;
        }
        return nullptr;
    }
    QAbstractButton* Button(int nID) const
    {
        const Item* pItem = Find(nID);
        return pItem != nullptr ? qobject_cast<QAbstractButton*>(WindowBridge::Widget(pItem->pWnd.get())) : nullptr;
    }
    // The radio buttons of the group that holds nID, in template order, from nID on.
    std::vector<QAbstractButton*> RadioGroup(int nID) const
    {
        std::vector<QAbstractButton*> buttons;
        const Item* pFirst = Find(nID);
        if (pFirst == nullptr || pFirst->nGroup < 0)
            return buttons;
        bool bStarted = false;
        for (const Item& item : items) {
            bStarted = bStarted || &item == pFirst;
            if (bStarted && item.nGroup == pFirst->nGroup) {
                if (auto* pButton = qobject_cast<QAbstractButton*>(WindowBridge::Widget(item.pWnd.get())))
                    buttons.push_back(pButton);
            }
        }
        return buttons;
    }
    // Sets a button's check exactly, even where an exclusive group would refuse to clear
    // its checked member.
    void SetChecked(QAbstractButton* pButton, bool bChecked) const
    {
        QButtonGroup* pGroup = pButton->group();
        if (pGroup != nullptr && !bChecked)
            pGroup->setExclusive(false);
        pButton->setChecked(bChecked);
        if (pGroup != nullptr && !bChecked)
            pGroup->setExclusive(true);
    }
};

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate),
      m_pParentWnd(pParentWnd),
      m_nModalResult(IDCANCEL)
{
}

CDialog::~CDialog()
{
    // The controls' windows go before the dialog's own.
    m_pControls.reset();
}

void* CDialog::CreateWidget(const CREATESTRUCTW& cs, CWnd* /*pParentWnd*/)
{
    // No owner: a window of its own, modal to the application. An owner given at
    // construction only keeps it above that owner's window.
    QWidget* pOwner = WindowBridge::Widget(m_pParentWnd);
    auto* pDialog = new DialogWidget(this, pOwner != nullptr ? pOwner->window() : nullptr);
    pDialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    pDialog->setWindowModality(Qt::ApplicationModal);
    pDialog->setWindowTitle(Text(cs.lpszName));
    if (m_pControls != nullptr) {
        pDialog->setFont(m_pControls->font);
        pDialog->setFixedSize(m_pControls->size);
    }
    return pDialog;
}

INT_PTR CDialog::DoModal()
{
    if (IsOpen())
        return -1;
    const DialogTemplate* pTemplate = AfxFindDialog(m_nIDTemplate);
    if (pTemplate == nullptr)
        return -1;

    m_nModalResult = IDCANCEL;
    auto pControls = std::make_unique<Controls>();
    pControls->pTemplate = pTemplate;
    // The template's font is the device's "System"; here the desktop's own sans serif at
    // the template's size.
    pControls->font = QApplication::font();
    pControls->font.setPointSize(pTemplate->nPointSize > 0 ? pTemplate->nPointSize : 8);
    pControls->units = UnitsOf(pControls->font);
    const BaseUnits& units = pControls->units;
    const bool bOwnOk = (pTemplate->dwExStyle & WS_EX_CAPTIONOKBTN) != 0;
    const int cyClient = pTemplate->cy + (bOwnOk ? kOkHeight + 2 * kOkMargin : 0);
    pControls->size = QSize(units.X(pTemplate->cx), units.Y(cyClient));
    m_pControls = std::move(pControls);

    const CRect rect(0, 0, m_pControls->size.width(), m_pControls->size.height());
    if (!Create(nullptr, pTemplate->pszCaption, static_cast<DWORD>(pTemplate->dwStyle) & ~WS_VISIBLE, rect, nullptr,
                0)) {
        m_pControls.reset();
        return -1;
    }
    m_dwExStyle = pTemplate->dwExStyle;
    auto* pDialog = static_cast<QDialog*>(WindowBridge::Widget(this));

    // Radio groups run from a radio button to the next WS_GROUP control or the next
    // control that is not a radio button.
    std::vector<DialogControl> controls(pTemplate->pControls, pTemplate->pControls + std::max(0, pTemplate->nControls));
    if (bOwnOk) {
        controls.push_back({DialogControlKind::DefPushButton, static_cast<UINT>(IDOK), u"OK", 0, WS_TABSTOP,
                            pTemplate->cx - kOkMargin - kOkWidth, pTemplate->cy + kOkMargin, kOkWidth, kOkHeight});
    }
    bool bCreated = true;
    int nGroup = -1;
    bool bInGroup = false;
    for (const DialogControl& control : controls) {
        QButtonGroup* pGroup = nullptr;
        if (control.kind == DialogControlKind::AutoRadioButton) {
            if (!bInGroup || (control.dwStyle & WS_GROUP) != 0) {
                m_pControls->groups.emplace_back(new QButtonGroup(pDialog));
                m_pControls->groups.back()->setExclusive(true);
                nGroup = static_cast<int>(m_pControls->groups.size()) - 1;
                bInGroup = true;
            }
            pGroup = m_pControls->groups.back();
        } else {
            bInGroup = false;
        }
        const QRect place(units.X(control.x), units.Y(control.y), units.X(control.cx), units.Y(control.cy));
        auto pItem = std::make_unique<DialogItem>(this, control, place, pGroup);
        const CRect itemRect(place.left(), place.top(), place.left() + place.width(), place.top() + place.height());
        if (!pItem->Create(nullptr, control.pszText, WS_CHILD | WS_VISIBLE | control.dwStyle, itemRect, this,
                           control.nID)) {
            bCreated = false;
            break;
        }
        m_pControls->items.push_back({std::move(pItem), pGroup != nullptr ? nGroup : -1});
    }
    // A group box is drawn behind the controls it frames.
    for (const Controls::Item& item : m_pControls->items) {
        if (item.pWnd->Control().kind == DialogControlKind::GroupBox) {
            if (QWidget* pWidget = WindowBridge::Widget(item.pWnd.get()))
                pWidget->lower();
        }
    }

    INT_PTR nResult = -1;
    if (bCreated) {
        if (OnInitDialog()) {
            for (const Controls::Item& item : m_pControls->items) {
                QWidget* pWidget = WindowBridge::Widget(item.pWnd.get());
                if (pWidget != nullptr && (item.pWnd->Control().dwStyle & WS_TABSTOP) != 0 && pWidget->isEnabled()) {
                    pWidget->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
        }
        AfxModalScope modal;
        nResult = AfxGetPresenter().RunModal(*this);
    }
    m_pControls->items.clear();
    DestroyWindow();
    m_pControls.reset();
    return nResult;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnClose()
{
    RouteCommand(IDCANCEL, CN_COMMAND, nullptr, nullptr);
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (auto* pDialog = static_cast<QDialog*>(WindowBridge::Widget(this)))
        pDialog->done(nResult);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    if (m_pControls == nullptr || !IsOpen())
        return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    ExchangeData(&dx);
    return TRUE;
}

void CDialog::ExchangeData(CDataExchange* /*pDX*/) {}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const
{
    if (m_pControls == nullptr)
        return BST_UNCHECKED;
    const QAbstractButton* pButton = m_pControls->Button(nIDButton);
    return pButton != nullptr && pButton->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck)
{
    if (m_pControls == nullptr)
        return;
    QAbstractButton* pButton = m_pControls->Button(nIDButton);
    if (pButton == nullptr || !pButton->isCheckable())
        return;
    m_pControls->SetChecked(pButton, nCheck == BST_CHECKED);
}

void CDialog::ClickDlgButton(int nIDButton)
{
    if (m_pControls == nullptr)
        return;
    if (QAbstractButton* pButton = m_pControls->Button(nIDButton))
        pButton->click();
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX == nullptr || pDX->m_pDlgWnd == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlgWnd->IsDlgButtonChecked(nIDC) == BST_CHECKED ? 1 : 0;
    else
        pDX->m_pDlgWnd->CheckDlgButton(nIDC, value != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX == nullptr || pDX->m_pDlgWnd == nullptr || pDX->m_pDlgWnd->m_pControls == nullptr)
        return;
    const CDialog::Controls& controls = *pDX->m_pDlgWnd->m_pControls;
    const std::vector<QAbstractButton*> group = controls.RadioGroup(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (group[i]->isChecked()) {
                value = static_cast<int>(i);
                break;
            }
        }
        return;
    }
    // An index outside the group (-1 among them) leaves no button checked.
    for (QAbstractButton* pButton : group)
        controls.SetChecked(pButton, false);
    if (value >= 0 && static_cast<std::size_t>(value) < group.size())
        controls.SetChecked(group[static_cast<std::size_t>(value)], true);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    if (pDX == nullptr || pDX->m_pDlgWnd == nullptr || pDX->m_pDlgWnd->m_pControls == nullptr)
        return;
    const CDialog::Controls::Item* pItem = pDX->m_pDlgWnd->m_pControls->Find(nIDC);
    QWidget* pWidget = pItem != nullptr ? WindowBridge::Widget(pItem->pWnd.get()) : nullptr;
    auto* pLabel = qobject_cast<QLabel*>(pWidget);
    auto* pEdit = qobject_cast<QLineEdit*>(pWidget);
    if (pLabel == nullptr && pEdit == nullptr)
        return;
    if (pDX->m_bSaveAndValidate) {
        const QString text = pLabel != nullptr ? pLabel->text() : pEdit->text();
        value = reinterpret_cast<LPCWSTR>(text.utf16());
        return;
    }
    // The program's text stands as it is: a file name's '&' is no mnemonic.
    const QString text = QString::fromUtf16(static_cast<LPCWSTR>(value));
    if (pLabel != nullptr)
        pLabel->setText(text);
    else
        pEdit->setText(text);
}
