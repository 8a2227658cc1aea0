// How the storage uploads judge what the providers answer: any bytes as the
// body of each Google Drive reply and of a B2 upload reply, and as an S3
// reply's header line.
#include "app/hub/upload/B2Upload.h"
#include "app/hub/upload/GoogleDriveClient.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using hub::Tools_UploadFiles;
    const std::string body(reinterpret_cast<const char*>(data), size);
    (void)Tools_UploadFiles::judgeUploadReply(body);
    (void)Tools_UploadFiles::judgeFolderReply(body);
    uint64_t mib = 0;
    (void)Tools_UploadFiles::judgeSpaceReply(body, &mib);
    std::string title;
    (void)Tools_UploadFiles::judgeTitleReply(body, &title);
    const std::string list = Tools_UploadFiles::judgeListReply(body);
    if (list != body && list != "401" && !list.empty()) {
        abort();
    }
    (void)Tools_UploadFiles::judgeDeleteReply(body);
    (void)Tools_UploadFiles::judgeTokenReply(body);
    (void)hub::judgeB2Reply(body);
    std::string etag = "unchanged";
    hub::etagOfHeaderLine(body, &etag);
    if (etag.size() > body.size() && etag != "unchanged") {
        abort();
    }
    return 0;
}
