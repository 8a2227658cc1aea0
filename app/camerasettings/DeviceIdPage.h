// QRCodeScannerLayout: a small page holding a device-id (DID) edit box and
// a QR-code scanner under it. No screen of the program opens it; since
// the scanner decodes nothing, the DID can only be typed.
//
// The page finds its children by name: "CameraDID" (the edit box) and
// "ScanQR" (the scanner). scanQRCallback swaps the page's content for a
// full-page scanner with a title and a Cancel button; Cancel brings the
// edit box and the small scanner back.
//
// Main thread only. create gives null when the page cannot be set up.
#pragma once

#include "engine/ui/UILayout.h"

#include <functional>
#include <string>

class QRCodeScannerLayout : public tess::ui::Layout {
public:
    static constexpr float kEditBoxHeight = 60.0f;
    static constexpr float kScannerGap = 20.0f;

    [[nodiscard]] static QRCodeScannerLayout* create(tess::Size size);
    ~QRCodeScannerLayout() override = default;
    void onEnter() override;

    void loadInterface();
    // A code from the scanner: kept and shown (an empty one restarts it).
    void setCameraDID(std::string code);
    void scanQRCallback(tess::Ref* sender);
    void cancelScanQRCallback(tess::Ref* sender);
    [[nodiscard]] std::string getDID();

protected:
    QRCodeScannerLayout() = default;

private:
    // Removes what loadInterface or scanQRCallback put on the page.
    void clearContent();

    std::function<void(std::string)> m_didCallback;
    std::string m_did;
    tess::Size m_size;
};
