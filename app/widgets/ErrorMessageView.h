// ErrorMessageView: an error message shown inside a form: a nine-slice
// plate ("ActivateSensor/StepLayer_Error.png") with a white, left-aligned
// text that wraps at 81 % of the view's width onto as many lines as it
// needs, the plate and the view growing with it. The owner places the view
// and reads its height after each change.
//
// Main thread only. create gives null when the layout base cannot be set up.
#pragma once

#include "engine/ui/UIImageView.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIText.h"

#include <string>

class ErrorMessageView : public tess::ui::Layout {
public:
    static constexpr float kTextLimit = 0.81f;  // of the view's width
    static constexpr float kPlateWidth = 0.9f;  // of the given width
    static constexpr int kManyLines = 5;        // beyond it one more line is given

    // An autoreleased view built from size and text, or null; extraLines is
    // added to the computed number of lines when the text wraps.
    [[nodiscard]] static ErrorMessageView* create(tess::Size size, std::string text, int extraLines);

    bool init() override;
    void loadLayout(tess::Size size, std::string text, int extraLines);
    // Replaces the message and re-sizes plate and view.
    void setErrorText(std::string text);
    void showErrorView();
    void hideErrorView();

    tess::ui::ImageView* getBackground() const { return m_background; }
    tess::ui::Text* getErrorText() const { return m_errorText; }

    // The number of lines of a text of textWidth in a view of viewWidth.
    static int lineCount(float textWidth, float viewWidth, int extra);

protected:
    ErrorMessageView() = default;
    ~ErrorMessageView() override = default;

private:
    tess::Size wrappedTextArea(int lines) const;

    tess::ui::ImageView* m_background = nullptr; // child of the view
    tess::ui::Text* m_errorText = nullptr;       // child of the plate
};
