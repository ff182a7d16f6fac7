#pragma once
// FlashFrameView: what the movie's "size" command asks of the main window's Flash frame
// (ShockwaveFlash1 inside Picture5). Form1 implements it; tests record it.
namespace lumo::navigation {

// The Flash frame of the main window (ShockwaveFlash1 inside Picture5), for the movie's "size"
// command. Sizes are in twips.
class FlashFrameView {
public:
    virtual ~FlashFrameView() = default;
    // The screen's twips per pixel (15 at the design resolution).
    virtual int TwipsPerPixel() const = 0;
    virtual void SetFlashHeight(int twips) = 0;
    virtual void SetFlashWidth(int twips) = 0;
    virtual int FlashHeight() const = 0;
    virtual int FlashWidth() const = 0;
    virtual void SetPicture5Height(int twips) = 0;
    virtual void SetPicture5Width(int twips) = 0;
    virtual void MoveFlash(int left, int top) = 0;  // within Picture5
    // Where the page placed Picture5 in the window.
    virtual int Picture5Left() const = 0;
    virtual int Picture5Top() const = 0;
};

}  // namespace lumo::navigation
