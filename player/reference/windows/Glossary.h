#pragma once
// Glossary: the terms of the training material under letter headings, with a one-row letter
// index above the list (clicking a letter scrolls the list to its heading) and a print button
// that prints the ready-made "\aceGlossary.rtf" of the program folder.
//
// Public surface for the main window:
//   Glossary::LoadGlossary()  reads "\Glossary.txt" (the first showing calls it, so the
//                             glossary costs nothing until a learner opens it);
//   Glossary::ShowModal()     shows the window modally over its parent;
//   Glossary::PrintRTF(box, left, top, right, bottom)  prints a rich-text box inside margins.
#include "platform/widgets/ButtonSet.h"
#include "platform/widgets/SkinnedDialog.h"
#include "player/reference/GlossyParser.h"

#include <functional>

class QLabel;
class QTableView;
class QTableWidget;

class QKeyEvent;

namespace lumo {
namespace core {
struct PlayerState;
class Help;
}  // namespace core
namespace widgets {
class RichTextBox;
}
}  // namespace lumo

namespace lumo::reference {

class Glossary : public widgets::SkinnedDialog {
    Q_OBJECT
public:
    // help: the help window whose text area carries the printed file (may be null: the
    // glossary then uses a hidden text area of its own).
    Glossary(core::PlayerState &state, core::Help *help, QWidget *parent = nullptr);

    void LoadGlossary();
    // Reads the file unless it was read before.
    void EnsureLoaded();
    int ShowModal();
    // Keys of the "Glossary" section: "Title", "Print_Btn", "Cancel_Btn".
    void ApplyText(const QString &key, const QString &text);

    // Prints the whole content of box, page after page, inside the margins (twips). Returns
    // the number of pages handed to the printer, 0 when nothing was printed.
    int PrintRTF(widgets::RichTextBox &box, int left, int top, int right, int bottom);

    // The letter index's rules, in pixels from the index's left edge.
    void IndexMouseMove(int x);
    void IndexClicked(int x);
    void ListOrBackgroundMoved();
    void ListScrolled();
    void PrintReleased();
    void CloseReleased();

    enum class CellLook { Normal, Highlighted, Selected };
    CellLook IndexLook(int column) const;
    int SelectedLetter() const { return m_selected; }

    // Plays "\clickfast.wav" (set by the main window).
    std::function<void()> playClick;
    // Hands a finished PDF of a print job to the printer; returns false when it could not be
    // printed. The default sends it to the user's default CUPS printer.
    std::function<bool(const QString &pdfPath, const QString &title)> printPdf;
    // Tells the learner why the print button printed nothing (set by the main window).
    std::function<void(const QString &text)> tellLearner;

    QTableView *MSFlexGrid1 = nullptr;    // the term list (its rows: DisplayRole, FontRole, BackgroundRole)
    QTableWidget *MSFlexGrid2 = nullptr;  // the letter index
    QLabel *TitleLabel = nullptr;         // Label2(5)
    widgets::PictureButton *Glos_Print = nullptr;
    widgets::PictureButton *Glos_Close = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A key on the letter index; true when it acted.
    bool IndexKey(const QKeyEvent &key);

private:
    void SetLook(int column, CellLook look);
    int ColumnAt(int x) const;

    core::PlayerState &m_state;
    core::Help *m_help;
    widgets::RichTextBox *m_ownBox = nullptr;
    GlossyParser::GlossaryData m_data;
    class TermList;
    TermList *m_terms = nullptr;
    bool m_loaded = false;
    widgets::ButtonSet m_buttons;
    int m_highlighted = -1;
    int m_keyLetter = -1;  // the letter the keyboard points at
    bool m_highlightOn = false;
    int m_selected = 0;
    bool m_scrollingByClick = false;
};

}  // namespace lumo::reference
