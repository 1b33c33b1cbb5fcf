// What the user gets to see of a certificate that the system did not trust. Built with ARC.
#import <CommonCrypto/CommonDigest.h>
#import <Foundation/Foundation.h>
#import <Security/Security.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include "shell/engine/text_mac.h"
#include "shell/engine/view_mac.h"
#include "shell/store/trusted_certificates.h"

namespace kivo::shell::engine {

namespace {

// The DER bytes of the server's own certificate, the first of its chain.
NSData* leaf_der(SecTrustRef trust) {
  CFArrayRef chain = SecTrustCopyCertificateChain(trust);
  if (chain == nullptr) return nil;
  NSData* der = nil;
  if (CFArrayGetCount(chain) > 0) {
    auto leaf = (SecCertificateRef)CFArrayGetValueAtIndex(chain, 0);
    der = CFBridgingRelease(SecCertificateCopyData(leaf));
  }
  CFRelease(chain);
  return der;
}

// A field of the certificate as the system describes it (macOS).
id value_of(SecCertificateRef certificate, CFStringRef oid) {
  NSArray* keys = @[ (__bridge id)oid ];
  NSDictionary* values =
      CFBridgingRelease(SecCertificateCopyValues(certificate, (__bridge CFArrayRef)keys, nullptr));
  return values[(__bridge id)oid][(__bridge id)kSecPropertyKeyValue];
}

// A distinguished name as "CN=…, O=…", from the system's list of labelled parts.
std::string name_of(SecCertificateRef certificate, CFStringRef oid) {
  NSArray* parts = value_of(certificate, oid);
  if (![parts isKindOfClass:[NSArray class]]) return {};
  NSDictionary* short_names = @{
    (__bridge id)kSecOIDCommonName : @"CN",
    (__bridge id)kSecOIDOrganizationName : @"O",
    (__bridge id)kSecOIDOrganizationalUnitName : @"OU",
    (__bridge id)kSecOIDCountryName : @"C",
  };
  NSMutableArray* shown = [NSMutableArray array];
  for (NSDictionary* part in parts) {
    NSString* label = short_names[part[(__bridge id)kSecPropertyKeyLabel]];
    id value = part[(__bridge id)kSecPropertyKeyValue];
    if (label != nil && [value isKindOfClass:[NSString class]]) {
      [shown addObject:[NSString stringWithFormat:@"%@=%@", label, value]];
    }
  }
  return utf8([shown componentsJoinedByString:@", "]);
}

std::string date_of(SecCertificateRef certificate, CFStringRef oid) {
  NSNumber* seconds = value_of(certificate, oid);
  if (![seconds isKindOfClass:[NSNumber class]]) return {};
  NSDate* date = [NSDate dateWithTimeIntervalSinceReferenceDate:seconds.doubleValue];
  NSDateFormatter* format = [[NSDateFormatter alloc] init];
  format.locale = [NSLocale localeWithLocaleIdentifier:@"en_US_POSIX"];
  format.timeZone = [NSTimeZone timeZoneWithAbbreviation:@"UTC"];
  format.dateFormat = @"dd/MM/yyyy HH:mm 'UTC'";
  return utf8([format stringFromDate:date]);
}

}  // namespace

Certificate certificate_of(SecTrustRef trust, const std::string& host) {
  Certificate out;
  out.host = host;
  CFArrayRef chain = SecTrustCopyCertificateChain(trust);
  if (chain == nullptr) return out;
  if (CFArrayGetCount(chain) > 0) {
    auto leaf = (SecCertificateRef)CFArrayGetValueAtIndex(chain, 0);
    NSData* der = CFBridgingRelease(SecCertificateCopyData(leaf));
    std::array<unsigned char, CC_SHA256_DIGEST_LENGTH> digest{};
    CC_SHA256(der.bytes, static_cast<CC_LONG>(der.length), digest.data());
    NSString* base64 =
        [der base64EncodedStringWithOptions:NSDataBase64Encoding64CharacterLineLength |
                                            NSDataBase64EncodingEndLineWithLineFeed];
    out.pem = "-----BEGIN CERTIFICATE-----\n" + utf8(base64) + "\n-----END CERTIFICATE-----\n";
    out.facts = {.subject = name_of(leaf, kSecOIDX509V1SubjectName),
                 .issuer = name_of(leaf, kSecOIDX509V1IssuerName),
                 .valid_from = date_of(leaf, kSecOIDX509V1ValidityNotBefore),
                 .valid_until = date_of(leaf, kSecOIDX509V1ValidityNotAfter),
                 .sha256 = kivo::shell::store::fingerprint_text(digest)};
  }
  CFRelease(chain);
  return out;
}

void decide_trust(SecTrustRef trust, std::string host, std::shared_ptr<const TrustedHosts> trusted,
                  std::function<void(bool use)> use) {
  auto answer = std::make_shared<std::function<void(bool)>>(std::move(use));
  const OSStatus started = SecTrustEvaluateAsyncWithError(
      trust, dispatch_get_main_queue(), ^(SecTrustRef evaluated, bool system_trusts, CFErrorRef) {
        if (system_trusts) {
          (*answer)(true);
          return;
        }
        const auto found = trusted->find(host);
        NSData* der = found != trusted->end() ? leaf_der(evaluated) : nil;
        (*answer)(der != nil && der.length == found->second.size() &&
                  std::memcmp(der.bytes, found->second.data(), der.length) == 0);
      });
  if (started != errSecSuccess) (*answer)(false);
}

std::string der_of_pem(const std::string& pem) {
  constexpr std::string_view begin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view end = "-----END CERTIFICATE-----";
  const auto from = pem.find(begin);
  const auto to = pem.find(end);
  if (from == std::string::npos || to == std::string::npos || to < from) return {};
  const std::string body = pem.substr(from + begin.size(), to - from - begin.size());
  NSData* der =
      [[NSData alloc] initWithBase64EncodedString:ns_string(body)
                                          options:NSDataBase64DecodingIgnoreUnknownCharacters];
  if (der == nil) return {};
  return std::string(static_cast<const char*>(der.bytes), der.length);
}

}  // namespace kivo::shell::engine
