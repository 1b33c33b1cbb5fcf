// The Keychain, macOS's secret store: one generic password item per secret, named by our
// identifier and what it opens. The Keychain's calls answer at once; answers are still given
// from the main queue, after the call has returned, as on Linux. Built with ARC.
#import <Foundation/Foundation.h>
#import <Security/Security.h>

#include "shell/system/secret_store.h"

namespace kivo::shell::system {

namespace {

NSString* ns(const std::string& text) {
  NSString* made = [[NSString alloc] initWithBytes:text.data()
                                            length:text.size()
                                          encoding:NSUTF8StringEncoding];
  return made != nil ? made : @"";
}

std::string utf8(NSString* text) {
  const char* bytes = text != nil ? text.UTF8String : nullptr;
  return bytes != nullptr ? bytes : "";
}

class KeychainStore final : public SecretStore {
 public:
  explicit KeychainStore(std::string application) : application_(std::move(application)) {}
  ~KeychainStore() override { *alive_ = false; }
  KeychainStore(const KeychainStore&) = delete;
  KeychainStore& operator=(const KeychainStore&) = delete;

  void find(const SecretKey& key, Found found) override {
    NSMutableDictionary* query = query_of(key);
    query[(__bridge id)kSecReturnAttributes] = @(YES);
    query[(__bridge id)kSecReturnData] = @(YES);
    query[(__bridge id)kSecMatchLimit] = (__bridge id)kSecMatchLimitOne;
    CFTypeRef result = nullptr;
    const OSStatus status = SecItemCopyMatching((__bridge CFDictionaryRef)query, &result);
    NSDictionary* item = CFBridgingRelease(result);
    std::expected<std::optional<Secret>, std::string> answer = std::nullopt;
    if (status == errSecSuccess && [item isKindOfClass:[NSDictionary class]]) {
      NSData* data = item[(__bridge id)kSecValueData];
      NSString* password =
          data != nil ? [[NSString alloc] initWithData:data encoding:NSUTF8StringEncoding] : nil;
      answer = Secret{utf8(item[(__bridge id)kSecAttrAccount]), utf8(password)};
    } else if (status != errSecItemNotFound) {
      answer = std::unexpected(std::string(no_secret_store));
    }
    later([found = std::move(found), answer = std::move(answer)] { found(answer); });
  }

  void save(const SecretKey& key, const Secret& secret, const std::string& label,
            Done done) override {
    SecItemDelete((__bridge CFDictionaryRef)query_of(key));
    NSMutableDictionary* item = query_of(key);
    item[(__bridge id)kSecAttrAccount] = ns(secret.user);
    item[(__bridge id)kSecAttrLabel] = ns(label);
    item[(__bridge id)kSecValueData] = [ns(secret.password) dataUsingEncoding:NSUTF8StringEncoding];
    const OSStatus status = SecItemAdd((__bridge CFDictionaryRef)item, nullptr);
    std::expected<void, std::string> answer;
    if (status != errSecSuccess) answer = std::unexpected(std::string(no_secret_store));
    later([done = std::move(done), answer] { done(answer); });
  }

  void forget(const SecretKey& key, Done done) override {
    const OSStatus status = SecItemDelete((__bridge CFDictionaryRef)query_of(key));
    std::expected<void, std::string> answer;
    if (status != errSecSuccess && status != errSecItemNotFound) {
      answer = std::unexpected(std::string(no_secret_store));
    }
    later([done = std::move(done), answer] { done(answer); });
  }

 private:
  // The item's service names our application and what the secret opens.
  NSMutableDictionary* query_of(const SecretKey& key) const {
    const std::string service = application_ + " " + kind_name(key.kind) + " " + key.host + ":" +
                                std::to_string(key.port) +
                                (key.realm.empty() ? "" : " " + key.realm);
    return [@{
      (__bridge id)kSecClass : (__bridge id)kSecClassGenericPassword,
      (__bridge id)kSecAttrService : ns(service),
    } mutableCopy];
  }

  void later(std::function<void()> job) const {
    dispatch_async(dispatch_get_main_queue(), ^{
      if (*alive_) job();
    });
  }

  std::string application_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<SecretStore> SecretStore::open(const std::string& application) {
  return std::make_unique<KeychainStore>(application);
}

}  // namespace kivo::shell::system
