// Text on a device context: the width of a line, the box of a multi-line text, texts turned by
// an angle (dimension figures and labels), one line drawn as it is, and greyed text. Lines are
// separated by CR (CR LF in the engine's texts); the face is the one SYSTEM_SetFontFaceName
// set (engine/base/string.h).
#pragma once

#include "platform/kernel/types.h"

// The width of a text's first line at that height, measured on the screen.
int STRING_GetLineWidth(const char* text, int height);
// The widest line of a multi-line text at that height; size (may be null) takes that width
// and the height of all its lines.
int ST33(const char* text, SIZE* size, int height);
// A multi-line text in the box of width x height whose corner is (x, y), turned by the angle
// (radians) about that corner, each line narrowed to the box's width when longer; ST6 takes
// (x, y) as the box's centre. 0 for an empty text.
int ST5(HDC dc, int x, int y, int width, int height, double angle, const char* text);
int ST6(HDC dc, int x, int y, int width, int height, double angle, const char* text);
// A text's first line turned by the angle, in the colour of the current pen (outlined when
// the pen is dotted), narrowed to maxWidth when longer. 0 for an empty line.
int STRING_DrawRotatedLine(HDC dc, int x, int y, int maxWidth, int height, double angle,
                           const char* text);
// One line at (x, y) in the device context's font (Czech texts through the wide call).
int STRING_TextOut(HDC dc, int x, int y, const char* text, int length);
// A text drawn greyed (a highlight copy one pixel down and right, then the text) in the
// rectangle, formatted as DrawText formats it.
int STRING_DrawGrayed(const char* text, int length, HDC dc, RECT* rectangle, UINT format);
