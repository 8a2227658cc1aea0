// The QR-code scanner widget and the device-id page in the real window:
// the frame's quarter turn, crop and focus square, the one-slot hand-off
// from the capture thread, the preview fed by the synthetic camera through
// the capture-only controller, and the page's edit box and scan overlay.
#include "app/camerasettings/CameraInfoArea.h"
#include "app/camerasettings/DeviceIdPage.h"
#include "app/camerasettings/QrScanner.h"
#include "app/platform/PlatformRegistry.h"
#include "app/platform/VideoCapture.h"
#include "engine/2d/Sprite.h"
#include "engine/renderer/Texture2D.h"
#include "engine/ui/UIEditBox.h"
#include "tests/app/shell/ShellTestSupport.h"

#include <opencv2/imgproc.hpp>

namespace tess::test {
namespace {

// An NV12 frame of width x height whose top-left quarter is bright and the
// rest dark (neutral colour).
cv::Mat cornerFrame(int width, int height) {
    // NV12 keeps a full-size brightness plane and, under it, a half-height plane of interleaved
    // colour, so the matrix has height * 3 / 2 rows: 1280 x 720 gives 1080. The fill of 128 is
    // neutral colour and stays only in the rows below `height`; 16 and 235 are video-range black
    // and white.
    cv::Mat frame(height * 3 / 2, width, CV_8UC1, cv::Scalar(128));
    frame(cv::Rect(0, 0, width, height)).setTo(cv::Scalar(16));
    frame(cv::Rect(0, 0, width / 2, height / 2)).setTo(cv::Scalar(235));
    return frame;
}

// The scanner's image slot and focus flag are static and the platform registry is global, so they
// outlive a test. SetUp clears the first two and TearDown the last, which keeps the tests
// independent of their order.
class QrScannerGLTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        camerasettings::registerCameraInfoArea();
        run(Scene::create());
        // The slot is guarded by this mutex. A frame left in it would make the next updateImage
        // drop its own frame, and the test would look at the wrong picture.
        std::lock_guard<std::mutex> lock(QRCodeScanner::m_imageMutex);
        QRCodeScanner::m_image = cv::Mat();
        QRCodeScanner::is_focus = false;
    }
    void TearDown() override {
        // Tests replace videoDevices with their own lambdas; a fresh registry keeps those from
        // reaching the next test.
        platform::registry() = platform::PlatformRegistry();
        ShellWindowTest::TearDown();
    }
};

TEST_F(QrScannerGLTest, FramesAreTurnedCroppedAndSquaredInSinglePrecision) {
    // The width-to-height ratio is 0.75 and the crop starts at the top-left corner. 720 / 0.75 =
    // 960 fits into 1280, so the full width stays; 1280 / 0.75 is more than 720, so the height
    // stays and the width becomes 720 * 0.75 = 540.
    EXPECT_EQ(QRCodeScanner::cropRect(720, 1280, 0.75f), cv::Rect(0, 0, 720, 960));
    EXPECT_EQ(QRCodeScanner::cropRect(1280, 720, 0.75f), cv::Rect(0, 0, 540, 720));
    // The x of 143, not 144, fits single precision: 720 * 0.6f lands a hair above 432, so half of
    // what is left of 720 is just under 144 and truncates. With 960 the difference rounds back to
    // 528, which gives 264. Doing the sum in double or rounding it would shift the square.
    EXPECT_EQ(QRCodeScanner::focusRect(720, 960, 0.6f), cv::Rect(143, 264, 432, 432));
    EXPECT_EQ(QRCodeScanner::cropRect(0, 10, 1.0f), cv::Rect());

    QRCodeScanner* scanner = QRCodeScanner::create(Size(600, 800));
    ASSERT_NE(scanner, nullptr);
    Texture2D* blank = scanner->getPreview()->getTexture();
    QRCodeScanner::updateImage(cornerFrame(1280, 720));
    // This one has a valid NV12 shape and is bright all over, so the dark pixels checked below
    // also prove that it did not replace the first frame.
    QRCodeScanner::updateImage(cv::Mat(1080, 1280, CV_8UC1, cv::Scalar(235))); // slot full: dropped
    QRCodeScanner::updateImage(cv::Mat(10, 10, CV_8UC1)); // no NV12 shape: ignored
    // This scanner is never put on the stage, so the test makes the timer calls by hand.
    scanner->onShowImage(0);
    const cv::Mat shown = scanner->displayImage();
    ASSERT_EQ(shown.cols, 720);
    ASSERT_EQ(shown.rows, 960);
    ASSERT_EQ(shown.type(), CV_8UC4);
    // A quarter turn clockwise puts the frame's bright top-left corner at
    // the top right, in the part the crop keeps.
    EXPECT_GT(shown.at<cv::Vec4b>(10, 710)[0], 200);
    // at() takes row, then column. After the turn the bright quarter covers columns 360 to 719 and
    // rows 0 to 639, so column 10 is outside it, and so is row 900, though the crop's 960 rows
    // still show it.
    EXPECT_LT(shown.at<cv::Vec4b>(10, 10)[0], 60);
    EXPECT_LT(shown.at<cv::Vec4b>(900, 710)[0], 60);
    EXPECT_EQ(shown.at<cv::Vec4b>(10, 710)[3], 255);

    scanner->onShowImage(0); // nothing new: the copy stays
    EXPECT_EQ(scanner->displayImage().cols, 720);
    scanner->checkDID(0);
    Texture2D* texture = scanner->getPreview()->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture, blank);
    EXPECT_EQ(texture->getPixelsWide(), 720);
    EXPECT_EQ(texture->getPixelsHigh(), 960);
}

TEST_F(QrScannerGLTest, PreviewShowsTheSyntheticCameraAndNoCodeIsReported) {
    const std::vector<CaptureDevice> devices = {syntheticCamera()};
    // The list is captured by value because the registry holds the lambda until TearDown, after
    // this local is gone.
    platform::registry().videoDevices = [devices] { return devices; };
    int codes = 0;
    QRCodeScanner* scanner = QRCodeScanner::create(Size(WINSIZE.width, WINSIZE.height));
    ASSERT_NE(scanner, nullptr);
    scanner->setCodeStringScannedCallBack([&codes](std::string) { ++codes; });
    Texture2D* blank = scanner->getPreview()->getTexture();
    director->getRunningScene()->addChild(scanner);
    frame();
    EXPECT_TRUE(scanner->IsRunning()) << "entering the stage starts it";
    EXPECT_TRUE(scanner->hasController());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (scanner->getPreview()->getTexture() == blank && std::chrono::steady_clock::now() < deadline) {
        frame(); // the camera delivers in real time; each frame runs the 0.04 s timer
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(scanner->getPreview()->getTexture(), blank) << "a camera frame reached the preview";
    frames(4);
    screenshot("camerainfo-qr-scanner-live");
    EXPECT_EQ(codes, 0) << "nothing decodes, so no code is reported";

    // Removal drops the parent's reference, so the test holds its own to be able to add the same
    // scanner again; release() at the end balances it. Only EXPECTs stand in between, so a failed
    // check cannot skip it.
    scanner->retain();
    scanner->removeFromParent();
    EXPECT_FALSE(scanner->IsRunning()) << "leaving the stage stops it";
    director->getRunningScene()->addChild(scanner);
    frame();
    EXPECT_TRUE(scanner->IsRunning()) << "and entering again starts it with the same controller";
    scanner->removeFromParent();
    scanner->release();
}

TEST_F(QrScannerGLTest, DeviceIdPageKeepsTheTypedOrGivenIdAcrossTheScanOverlay) {
    platform::registry().videoDevices = [] { return std::vector<CaptureDevice>{}; }; // no camera: no frames
    QRCodeScannerLayout* page = QRCodeScannerLayout::create(Size(WINSIZE.width, WINSIZE.height));
    ASSERT_NE(page, nullptr);
    director->getRunningScene()->addChild(page);
    frame();
    auto* box = dynamic_cast<ui::EditBox*>(page->getChildByName("CameraDID"));
    auto* scanner = dynamic_cast<QRCodeScanner*>(page->getChildByName("ScanQR"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(scanner->getPosition(), Vec2(0, QRCodeScannerLayout::kEditBoxHeight + QRCodeScannerLayout::kScannerGap));
    EXPECT_EQ(page->getDID(), "");

    page->setCameraDID("TESS-123-ABC");
    EXPECT_EQ(std::string(box->getText()), "TESS-123-ABC");
    EXPECT_EQ(page->getDID(), "TESS-123-ABC");
    // Stopped first, so that running afterwards can only come from the empty code.
    scanner->stop();
    page->setCameraDID("");
    EXPECT_TRUE(scanner->IsRunning()) << "an empty code starts the scanner again";
    EXPECT_EQ(page->getDID(), "TESS-123-ABC");
    screenshot("camerainfo-device-id-page");

    // Set on the box itself, past setCameraDID, as typing would do: the page has to take the text
    // over before the overlay replaces the box. From then on `box` must not be used, and the new
    // one is looked up by name.
    box->setText("TYPED-9");
    page->scanQRCallback(nullptr);
    frame();
    EXPECT_EQ(page->getChildByName("CameraDID"), nullptr);
    auto* overlay = dynamic_cast<QRCodeScanner*>(page->getChildByName("ScanQR"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_NE(overlay->getChildByName("TxtScanQR"), nullptr);
    EXPECT_NE(overlay->getChildByName("BtCancel"), nullptr);
    EXPECT_EQ(page->getDID(), "TYPED-9") << "the typed id was kept";
    screenshot("camerainfo-device-id-scan-overlay");
    page->cancelScanQRCallback(nullptr);
    frame();
    auto* again = dynamic_cast<ui::EditBox*>(page->getChildByName("CameraDID"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::string(again->getText()), "TYPED-9");
    // The count shows that the overlay's parts went away and that nothing was added twice.
    EXPECT_EQ(page->getChildrenCount(), 3u) << "one edit box, one label, one scanner";
    page->removeFromParent();
}

} // namespace
} // namespace tess::test
