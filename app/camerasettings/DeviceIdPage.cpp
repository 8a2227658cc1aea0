#include "app/camerasettings/DeviceIdPage.h"

#include "app/camerasettings/QrScanner.h"
#include "app/common/Globals.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEditBox.h"
#include "engine/ui/UIText.h"

#include <new>

namespace {

constexpr const char* kEditBoxName = "CameraDID";
constexpr const char* kScannerName = "ScanQR";
constexpr const char* kLabelName = "TxtDID";
constexpr const char* kTitleName = "TxtScanQR";
constexpr const char* kCancelName = "BtCancel";
constexpr const char* kInputImage = "Tools_inputBox.png";
constexpr const char* kBlankImage = "pub-null-bg-icon.png";
constexpr const char* kScanTitle = "SCAN QR CODE";
constexpr const char* kCancel = "Cancel";
constexpr float kCancelHeight = 60.0f;
constexpr float kCancelPadding = 40.0f;

} // namespace

QRCodeScannerLayout* QRCodeScannerLayout::create(tess::Size size) {
    auto* page = new (std::nothrow) QRCodeScannerLayout();
    if (page == nullptr || !page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    page->m_size = size;
    page->loadInterface();
    page->setContentSize(size);
    return page;
}

void QRCodeScannerLayout::onEnter() { tess::ui::Layout::onEnter(); }

void QRCodeScannerLayout::clearContent() {
    for (const char* name : {kEditBoxName, kLabelName, kScannerName}) {
        removeChildByName(name, true);
    }
}

void QRCodeScannerLayout::loadInterface() {
    m_didCallback = nullptr;
    setContentSize(m_size);
    clearContent();
    const float w = m_size.width;
    const tess::Size boxSize(w * 0.7f, kEditBoxHeight);
    if (tess::ui::EditBox* box = tess::ui::EditBox::create(boxSize, kInputImage)) {
        const int fontSize = static_cast<int>(app_size_small);
        box->setFont(FONT_Regular, fontSize);
        box->setPlaceholderFont(FONT_Regular, fontSize);
        box->setFontColor(AppFontColor4B);
        box->setPlaceholderFontColor(AppFontColor4B);
        box->setPosition(tess::Vec2(w * 0.6f, kEditBoxHeight / 2));
        if (!m_did.empty()) {
            box->setText(m_did);
        }
        box->setName(kEditBoxName);
        addChild(box);
    }
    if (tess::ui::Text* label = tess::ui::Text::create("DID", FONT_Regular, app_size_large)) {
        label->setTextColor(AppFontColor4B);
        label->setAnchorPoint(tess::Vec2(0, 0.5f));
        label->setPosition(tess::Vec2(w * 0.05f, kEditBoxHeight / 2));
        label->setName(kLabelName);
        addChild(label);
    }
    const float top = kEditBoxHeight + kScannerGap;
    if (QRCodeScanner* scanner = QRCodeScanner::create(tess::Size(w, m_size.height - top))) {
        scanner->setPosition(tess::Vec2(0, top));
        scanner->setCodeStringScannedCallBack([this](std::string code) { setCameraDID(code); });
        scanner->setName(kScannerName);
        addChild(scanner);
    }
}

void QRCodeScannerLayout::setCameraDID(std::string code) {
    if (code.empty()) {
        if (auto* scanner = dynamic_cast<QRCodeScanner*>(getChildByName(kScannerName))) {
            scanner->start();
        }
        return;
    }
    m_did = code;
    if (auto* box = dynamic_cast<tess::ui::EditBox*>(getChildByName(kEditBoxName))) {
        box->setText(m_did);
    }
    if (m_didCallback) {
        m_didCallback(m_did);
    }
}

void QRCodeScannerLayout::scanQRCallback(tess::Ref*) {
    if (auto* box = dynamic_cast<tess::ui::EditBox*>(getChildByName(kEditBoxName))) {
        m_did = box->getText();
    }
    clearContent();
    const float w = m_size.width;
    const float h = m_size.height;
    QRCodeScanner* scanner = QRCodeScanner::create(m_size);
    if (scanner == nullptr) {
        return;
    }
    scanner->setPosition(tess::Vec2(0, 0));
    scanner->setCodeStringScannedCallBack([this](std::string code) { setCameraDID(code); });
    scanner->setName(kScannerName);
    if (tess::ui::Text* title = tess::ui::Text::create(kScanTitle, FONT_Regular, app_size_large)) {
        title->setAnchorPoint(tess::Vec2(0.5f, 0.6f));
        title->setPosition(tess::Vec2(w / 2, h * 11 / 12));
        title->setName(kTitleName);
        scanner->addChild(title);
    }
    if (tess::ui::Button* cancel = tess::ui::Button::create(kBlankImage, "", "")) {
        cancel->setName(kCancelName);
        cancel->setScale9Enabled(true);
        cancel->setColor(tess::Color3B::GRAY);
        cancel->setZoomScale(0);
        cancel->setTitleFontName(FONT_Regular);
        cancel->setTitleFontSize(app_size_large);
        cancel->setTitleText(kCancel);
        const float labelWidth = cancel->getTitleRenderer() != nullptr
                                     ? cancel->getTitleRenderer()->getContentSize().width
                                     : 0.0f;
        cancel->setContentSize(tess::Size(labelWidth + kCancelPadding * scaleFactor, kCancelHeight));
        cancel->setPosition(tess::Vec2(w / 2, h / 12));
        cancel->addClickEventListener([this](tess::Ref* sender) { cancelScanQRCallback(sender); });
        scanner->addChild(cancel);
    }
    addChild(scanner);
}

void QRCodeScannerLayout::cancelScanQRCallback(tess::Ref*) {
    removeChildByName(kScannerName, true);
    loadInterface();
}

std::string QRCodeScannerLayout::getDID() {
    if (auto* box = dynamic_cast<tess::ui::EditBox*>(getChildByName(kEditBoxName))) {
        m_did = box->getText();
    }
    return m_did;
}
