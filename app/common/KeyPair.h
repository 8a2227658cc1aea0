// The installation's RSA key pair: made on the first run, kept through
// QelUtils::UserSetStringForKey ("publicKey" in the settings, "privateKey"
// in the secret store, both as Base64 of the PEM texts).
//
// The private key is PEM in the traditional RSA form, unencrypted; the
// public key is SubjectPublicKeyInfo PEM. Both are 1024 bits with exponent
// 65537, as the server protocol requires. Runs on the main thread at
// start-up, before any network thread exists.
#pragma once

#include <string>

// Set (true) in the settings when a later run had to make a new pair
// because the stored private key was lost: the device key the server holds
// was made for the lost key and cannot be opened. Cleared by the first
// device key that opens with the new pair.
constexpr const char* kKeyPairRenewedSetting = "KeyPairRenewed";

// Makes a new pair, stores the private then the public text and flushes the
// settings. False, with nothing stored, when a step fails.
[[nodiscard]] bool generateRSAkey();

// Stores the public key text of the stored private key (the settings that
// held it were lost). False when there is no private key or a step fails.
bool restorePublicKey();

// Makes a new pair and writes the private text to the first file (readable
// by its owner alone) and, when that worked, the public text to the second.
// True when the public key was written. Nothing goes to the settings.
[[nodiscard]] bool generateKey(const std::string& privatePath, const std::string& publicPath);

// Imports the key files an older version wrote ("Key/privateKey.pem" and
// "Key/publiceKey.pem" under the writable directory) for each key not yet
// stored, and deletes each file once its key is stored, so no private key
// stays on disk in the clear. True when both keys are stored afterwards.
bool importLegacyKeyFiles(const std::string& writableDirectory);

// Stores one key text as QelUtils::UserSetStringForKey does ("privateKey"
// in the secret store, "publicKey" in the settings, both as Base64); false
// when the private key did not reach the secret store.
bool storeAccountKeyText(const std::string& value, const std::string& key);
