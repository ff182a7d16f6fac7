#pragma once
// PageView: what page display asks of the main window. Form1 implements it; tests fake it.
// Places and sizes are in twips; picture and movie names are full paths; button pictures are
// GUIimages names ("\nextOff.jpg").
#include <QString>

namespace lumo::core {

class PageView {
public:
    virtual ~PageView() = default;

    // The page area.
    virtual void ClearPage() = 0;                        // empty text, no movies, no pictures
    virtual void LoadRichText(const QString &path) = 0;  // a missing or bad file leaves it empty
    // Removes every occurrence of the text from the loaded page, keeping the rest as it is.
    virtual void RemoveText(const QString &what) = 0;

    // Media named by the page's companion file.
    virtual void ShowDirectorMovie(const QString &path, int left, int top, int width, int height) = 0;
    virtual void ShowFlashMovie(const QString &path, int left, int top) = 0;
    virtual void ShowPicture(int holder, const QString &path, int left, int top) = 0;  // holder 0..7

    // The header line and the navigation buttons.
    virtual void SetHeader(const QString &text) = 0;
    virtual void SetPrevButton(bool enabled, const QString &picture) = 0;
    virtual void SetNextButton(bool enabled, const QString &picture) = 0;
    virtual void SetReturnButton(bool enabled, const QString &picture) = 0;  // disabled clears its tip
    virtual void HideToolTip() = 0;
};

}  // namespace lumo::core
