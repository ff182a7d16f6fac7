#pragma once
// Draws the pictures of the player's skin (platform/skin/PictureNames.h) in one look: calm
// indigo and lavender surfaces, the button states told apart by fill, outline and accent.
#include "platform/skin/PictureNames.h"

#include <QImage>

namespace lumo::skintool {

// The label colours of the picture-button convention, which the pictures frame.
inline constexpr QRgb kRestBack = qRgb(88, 88, 240);     // white captions on it reach 5.2 : 1
inline constexpr QRgb kHoverBack = qRgb(204, 204, 255);  // &H00FFCCCC&
inline constexpr QRgb kDisabledText = qRgb(100, 100, 100);
inline constexpr QRgb kButtonFace = qRgb(239, 239, 239);
inline constexpr QRgb kIndigo = qRgb(40, 44, 102);            // the skin's deep accent
inline constexpr QRgb kTestBlue = qRgb(13, 98, 166);          // &H00A6620D&, question window text
inline constexpr QRgb kTestPale = qRgb(126, 171, 208);        // &H00D0AB7E&, a disabled button's outline
inline constexpr QRgb kTestDisabledText = qRgb(70, 88, 115);  // on the disabled fill: 5.8 : 1

// The picture at its control's size in pixels (15 twips per pixel) times scale (1 or 2: the
// "name@2x" picture that high-density screens show).
QImage DrawPicture(const lumo::skin::PictureInfo &info, int scale = 1);

// "name@2x.ext" beside "name.ext".
QString DoubleSizeName(const QString &fileName);

}  // namespace lumo::skintool
