// The account's cloud-storage records: storage spaces (a camera bound to a
// plan), end-to-end-encrypted storage per device, purchase-group products
// and the service regions. Plain values, copied whole; a default record has
// every text empty and every number 0. Lookups that find nothing return a
// record marked as such: `id` -1 for a storage space or a product, an empty
// `DID` for encrypted storage.
#pragma once

#include <cstdint>
#include <string>

struct StorageSpaceData {
    int32_t id = 0; // -1: not found
    int32_t account_id = 0;
    uint32_t camera_id = 0;
    std::string plan; // a plan_id of the catalogue
    std::string billing_started; // the server's texts, never parsed
    std::string billing_expired;
    std::string subscription_id; // "product_id" for a space bought in a purchase group
    std::string plan_label;      // derived from the plan
    std::string type;
    std::string sub_type;        // "free" marks a free plan
    int32_t label_number = 0;
    std::string group_id;        // "A" to "D", empty for an ordinary subscription
    int32_t active = 0;
    bool is_const = false;       // the plan records continuously ("_const")
    std::string period_prefix;   // "4h/" or "<days>d/"
    int32_t plan_period = 0;     // hours of video the plan keeps
    std::string billing_circle;
    std::string price_label;     // "<currency><price>/Camera/Month"
    std::string amount_label;    // "<currency><amount>.00"
};

struct E2EEStorageSpaceData {
    int32_t accountId = 0;
    std::string DID; // the device id; empty: not found
    uint64_t const_start = 0; // Unix seconds
    std::string const_plan_id;
    uint64_t motion_start = 0;
    std::string motion_plan_id;
    uint64_t end = 0;
};

struct IOSStorageSpaceData {
    int32_t id = 0; // -1: not found
    std::string groupId;
    std::string productId;
    std::string name;
    std::string note;
    std::string priceText;
};

struct RegionServiceData {
    std::string region;
    std::string name;
};

// The hub uploader's object-storage credentials, held and replaced as one.
struct StorageCredentials {
    std::string secretAccessKey;
    std::string accessKeyId;
    std::string userName;
    std::string region;
    std::string bucket;
};
