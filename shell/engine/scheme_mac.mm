// Serves kivo://localhost/… for every view of the process: the packaged pages, with a full
// response so that a page sees its Content-Type header as it would from a server. Built with ARC.
#import <WebKit/WebKit.h>

#include "shell/engine/text_mac.h"
#include "shell/engine/view_mac.h"
#include "shell/rules/web_origin.h"

using kivo::shell::engine::AssetServer;
using kivo::shell::engine::ns_string;
using kivo::shell::engine::utf8;

// WebKit asks per view, but one handler serves them all.
@interface KivoSchemeHandler : NSObject <WKURLSchemeHandler>
- (instancetype)initWithServer:(const AssetServer*)server;
@end

@implementation KivoSchemeHandler {
  const AssetServer* _server;
}

- (instancetype)initWithServer:(const AssetServer*)server {
  if ((self = [super init])) _server = server;
  return self;
}

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)task {
  NSURL* url = task.request.URL;
  if (utf8(url.host) != kivo::shell::rules::app_host || url.port != nil) {
    [task didFailWithError:[NSError errorWithDomain:NSURLErrorDomain
                                               code:NSURLErrorCannotFindHost
                                           userInfo:nil]];
    return;
  }
  // NSURL.path is already decoded.
  auto served = (*_server)(utf8(url.path));
  if (!served) {
    [task didFailWithError:[NSError errorWithDomain:NSURLErrorDomain
                                               code:NSURLErrorResourceUnavailable
                                           userInfo:nil]];
    return;
  }
  NSHTTPURLResponse* response =
      [[NSHTTPURLResponse alloc] initWithURL:url
                                  statusCode:200
                                 HTTPVersion:@"HTTP/1.1"
                                headerFields:@{@"Content-Type" : ns_string(served->content_type)}];
  [task didReceiveResponse:response];
  [task didReceiveData:[NSData dataWithBytes:served->body.data() length:served->body.size()]];
  [task didFinish];
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)task {
}
@end

namespace kivo::shell::engine {

id<WKURLSchemeHandler> make_app_scheme_handler(const AssetServer& server) {
  return [[KivoSchemeHandler alloc] initWithServer:&server];
}

}  // namespace kivo::shell::engine
