#pragma once
// The module, topic and toolbar menus on Form1's menu controls, and the links of the page
// shown in RichTextBox1. MenuBar is the menus' view: it draws what the menu logic (Menus, the
// course session's) decides: slot places,
// pictures and label looks, the page arrows, and the 20 ms roll of a module page change,
// driven by a timer so the rest of the program keeps running.
#include "player/core/Hyperlinks.h"
#include "player/navigation/Menus.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>

namespace lumo::widgets {
class PictureButton;
}

namespace lumo::mainwindow {

class Form1;

class MenuBar : public QObject, public navigation::MenuView {
    Q_OBJECT
public:
    static constexpr int kRollStepMs = 20;

    // Takes over Form1's menu controls (Modules, toolBar_But, the slots and arrows, Timer3) and
    // the links of its page area. It belongs to the form.
    MenuBar(Form1 *form, core::CHyperlinks &links);
    ~MenuBar() override;

    // The menu logic the controls drive (the course session's); none: the controls do nothing.
    void SetMenus(navigation::Menus *menus) { m_menus = menus; }
    // True while a module page change is rolling in.
    bool Rolling() const { return m_rollTimer.isActive(); }

    // MenuView
    void CloseAll() override;
    void ShowModuleMenu(const QStringList &captions, bool offerUp, bool offerDown, Roll roll) override;
    void SetModulesOpen() override;
    void HighlightModuleSlot(int slot) override;
    void ReleaseModuleSlot(int slot) override;
    void HideTopicMenu() override;
    void HideTopicSlots() override;
    void ShowTopicMenu(int moduleSlot, const QStringList &captions, bool offerUp, bool offerDown) override;
    void HighlightTopicSlot(int slot) override;
    void ShowToolbarMenu(const std::vector<navigation::ToolbarSlot> &toolbarSlots) override;
    void HighlightToolbarSlot(int slot) override;
    bool ModuleMenuVisible() const override;
    bool ToolbarMenuVisible() const override;
    void StartRestTimer(std::int64_t ms) override;
    void StopRestTimer() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Connect();
    void ConnectKeys();
    // Keys and keyboard focus on a menu slot or page arrow; true when the key was used.
    bool MenuKey(widgets::PictureButton *button, QEvent *event);
    // The slots and arrows of the menu the button belongs to, top to bottom.
    QList<widgets::PictureButton *> KeyColumn(const widgets::PictureButton *button) const;
    bool FocusFirstIn(const QList<widgets::PictureButton *> &buttons);
    // Opens the topics of the module in the slot at once and moves the focus into them.
    void OpenTopicsOf(int moduleSlot);
    void PlaceModuleArrows();
    void RollStep();
    int Gap() const;
    int CharAt(const QPoint &viewportPoint) const;

    Form1 *m_form;
    core::CHyperlinks &m_links;
    QPointer<QTextEdit> m_text;        // the page area
    QPointer<QWidget> m_textViewport;  // where its mouse events arrive
    navigation::Menus *m_menus = nullptr;
    bool m_doubleClicked = false;  // the release after a double-click opens no link again
    std::unique_ptr<core::DocumentLinkArea> m_linkArea;
    QElapsedTimer m_clock;
    QTimer m_rollTimer;
    std::vector<std::pair<int, QString>> m_rollQueue;  // slot and caption still to fill
    int m_moduleSlots = 0;
    bool m_offerUp = false, m_offerDown = false;
    std::vector<bool> m_toolbarEnabled;
};

}  // namespace lumo::mainwindow
