// Text between Cocoa and our C++, UTF-8 both ways: the one place that turns an NSString into a
// std::string, checked, since UTF8String is nil for nil and for text with no UTF-8 form.
#pragma once

#import <Foundation/Foundation.h>

#include <string>
#include <string_view>

namespace kivo::shell::engine {

// "" for nil and for text that has no UTF-8 form.
inline std::string utf8(NSString* text) {
  const char* bytes = text != nil ? text.UTF8String : nullptr;
  return bytes != nullptr ? std::string(bytes) : std::string();
}

// An address as text; "" for none.
inline std::string text_of(NSURL* url) {
  return url != nil ? utf8(url.absoluteString) : std::string();
}

// Never nil: bytes that are not UTF-8 give "".
inline NSString* ns_string(std::string_view text) {
  NSString* made = [[NSString alloc] initWithBytes:text.data()
                                            length:text.size()
                                          encoding:NSUTF8StringEncoding];
  return made != nil ? made : @"";
}

}  // namespace kivo::shell::engine
