// Access to the machine: the screen's dots per inch and the drawing of a text
// with a system font into an RGBA bitmap for labels that use one. The phone
// requests (accelerometer, keep the screen on, vibrate) exist so shared code
// can call them; on this platform they do nothing. Main thread only.
#pragma once

#include "engine/base/Data.h"
#include "engine/base/Types.h"
#include "engine/math/Geometry.h"

#include <cstdint>
#include <string>

namespace tess {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct FontShadow {
    bool _shadowEnabled = false;
    Size _shadowOffset;       // width is x, height is y
    float _shadowBlur = 0;
    float _shadowOpacity = 0; // 0 to 1
};

struct FontStroke {
    bool _strokeEnabled = false;
    Color3B _strokeColor = Color3B::BLACK;
    uint8_t _strokeAlpha = 255;
    float _strokeSize = 0;
};

// The system-font text description, shared by system-font labels, text
// textures and the edit box. Text rendering reads the name, the size
// (points, one pixel each), the box (each side truncated toward zero; 0
// means as large as the text), the fill colour and alpha; the text texture
// also reads the alignment, and refuses a stroke. A default definition is
// centred horizontally.
struct FontDefinition {
    std::string _fontName;
    int _fontSize = 0;
    TextHAlignment _horizontalAlignment = TextHAlignment::CENTER;
    TextVAlignment _verticalAlignment = TextVAlignment::TOP;
    Size _dimensions;
    Color3B _fillColor = Color3B::WHITE;
    uint8_t _fillAlpha = 255;
    FontShadow _shadow;
    FontStroke _stroke;
};

class Device {
public:
    // Low four bits: horizontal (1 left, 2 right, 3 centre); next four bits:
    // vertical (1 top, 2 bottom, 3 centre).
    enum class TextAlign : uint8_t {
        TOP_LEFT = 0x11,
        TOP_RIGHT = 0x12,
        TOP = 0x13,
        BOTTOM_LEFT = 0x21,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        LEFT = 0x31,
        RIGHT = 0x32,
        CENTER = 0x33,
    };

    Device() = delete;

    // The primary monitor's horizontal resolution; 96 when the window system
    // reports no monitor or no physical size.
    static int getDPI();
    // The DPI of a screen width in pixels over its physical width in mm
    // (truncated); 96 when either is not positive.
    static int dpiFor(int pixelWidth, int physicalWidthMM);

    static void setAccelerometerEnabled(bool isEnabled);
    static void setAccelerometerInterval(float interval);
    static void setKeepScreenOn(bool keepScreenOn);
    static void vibrate(float duration);

    // The text (UTF-8) drawn into width x height premultiplied RGBA pixels,
    // top row first. Empty on failure (no font, empty or ill-formed text),
    // leaving the out-values untouched.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition,
                                      TextAlign align, int& width, int& height,
                                      bool& hasPremultipliedAlpha);
};

} // namespace tess
