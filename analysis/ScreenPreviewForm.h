#pragma once
// The full-screen preview: a black, borderless window over the whole screen
// showing one image fitted with its aspect ratio kept and black margins, the
// logo in the top right corner. The camera window hands it every live frame
// while it is visible; Esc or a double click hides it.
#include "platform/base/Types.h"
#include "platform/forms/Form.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageList.h"

// Where an image of w x h lands on a screen of W x H: Source is the part
// shown (zoom code 0 the whole image, 1 the centre half, 2 the centre
// quarter), Dest the rectangle it is stretched into. The scale comes from the
// whole image, so codes 1 and 2 enlarge the centre 2 and 4 times. Empty
// rectangles when either has no size.
struct ScreenPreviewPlace {
    TRect Source;
    TRect Dest;
};
ScreenPreviewPlace PlaceScreenPreview(int screenWidth, int screenHeight, int width, int height, int zoomCode);

class TScreenPreviewForm : public TForm {
public:
    TScreenPreviewForm();

    // What the window shows; sized to the window's client area by SetImage.
    TBitmap Bitmap;
    TImageList LogoImageList;

    void ApplyLanguage() {}
    // Fits the source into Bitmap by the zoom code, margins black; nothing
    // without a source.
    void SetImage(const TBitmap* source, byte zoomCode);
    // Puts the logo on Bitmap and shows it.
    void PaintImage();

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

extern TScreenPreviewForm* ScreenPreviewForm;
