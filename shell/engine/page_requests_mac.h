// WKWebView's side of what pages ask for (page_events.h): the page's dialogs, camera and
// microphone, responses it cannot show and downloads. The view's delegate hands these delegate
// calls on to it. Built with ARC.
#pragma once

#import <WebKit/WebKit.h>

#include "shell/engine/engine.h"

@interface KivoPageRequests : NSObject <WKUIDelegate, WKNavigationDelegate, WKDownloadDelegate>
- (instancetype)initWithSetup:(const kivo::shell::engine::ViewSetup&)setup;
// Before the view's owner goes: from then on every request is refused or dismissed.
- (void)forget;
// A dialog of the page is waiting for the user: the page's process waits with it.
@property(nonatomic, readonly) BOOL waitingForUser;
@end
