// Every download of the engine: written under a hidden name in the user's download folder, given
// its own name only when complete, never in place of an existing file, and reported to the view
// that started it. The engine owns this registry, so that a download's state lives from its
// start to its end whatever happens to its window meanwhile (WKDownload holds its delegate
// weakly). Built with ARC.
#pragma once

#import <WebKit/WebKit.h>

@interface KivoDownloads : NSObject <WKDownloadDelegate>
// From here to its end the download is this registry's.
- (void)keep:(WKDownload*)download;
@end
