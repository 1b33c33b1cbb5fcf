// The Apple API that the shell's macOS files use and that GNUstep's Foundation and AppKit do not
// have, for scripts/check-macos.sh: each declaration is transcribed from Apple's documentation,
// whose page the comment before it names (a path under Apple's documentation/), and nothing more. A
// call that a macOS file begins to use is added here from its page; an error here is a declaration
// that does not match its page. Never part of the application's build.
#pragma once

#include <stdint.h>

// As in Apple's headers: a pointer is never null unless it says so.
#pragma clang assume_nonnull begin

// MARK: the C library (BSD): what glibc lacks

// kernel/rename(2): renamex_np.
#define RENAME_EXCL 0x00000004
// With RENAME_EXCL the call fails with EEXIST when the destination exists, where plain rename
// would replace it; test and move are one step, so no other process can slip a file in between. It
// stands outside the __OBJC__ guard, so plain C++ files see it too, and the unguarded extern "C"
// means that C files cannot include this header.
extern "C" int renamex_np(const char* from, const char* to, unsigned int flags);
// kernel/sys/syslimits.h: OPEN_MAX.
#define OPEN_MAX 10240

#pragma clang assume_nonnull end

#ifdef __OBJC__

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>

#pragma clang assume_nonnull begin

// MARK: Dispatch

// dispatch/dispatch_block_t
typedef void (^dispatch_block_t)(void);
// dispatch/dispatch_queue_t
@protocol OS_dispatch_queue <NSObject>
@end
typedef NSObject<OS_dispatch_queue>* dispatch_queue_t;
// dispatch/dispatch_queue_main_t
@protocol OS_dispatch_queue_main <OS_dispatch_queue>
@end
typedef NSObject<OS_dispatch_queue_main>* dispatch_queue_main_t;
// dispatch/dispatch_get_main_queue
extern "C" dispatch_queue_main_t dispatch_get_main_queue(void);
// dispatch/dispatch_async
extern "C" void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);

// MARK: Core Foundation, as the Security calls take and give it

// kernel/osstatus
typedef int32_t OSStatus;

// corefoundation/cftyperef
typedef const void* CFTypeRef;
// corefoundation/cfindex
typedef long CFIndex;
// corefoundation/cfarrayref
typedef const struct __CFArray* CFArrayRef;
// corefoundation/cfstringref
typedef const struct __CFString* CFStringRef;
// corefoundation/cfdataref
typedef const struct __CFData* CFDataRef;
// corefoundation/cfdictionaryref
typedef const struct __CFDictionary* CFDictionaryRef;
// corefoundation/cferrorref
typedef struct __CFError* CFErrorRef;
// corefoundation/cfrelease
extern "C" void CFRelease(CFTypeRef cf);
// corefoundation/cfarraygetcount
extern "C" CFIndex CFArrayGetCount(CFArrayRef theArray);
// corefoundation/cfarraygetvalueatindex
extern "C" const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);
// foundation/cfbridgingrelease
static inline id CFBridgingRelease(CFTypeRef X) { return (__bridge_transfer id)X; }

// MARK: Security

// security/errsecsuccess
enum { errSecSuccess = 0 };
// security/sectrustref
typedef struct __SecTrust* SecTrustRef;
// security/seccertificateref
typedef struct __SecCertificate* SecCertificateRef;
// security/sectrustcopycertificatechain (macOS 12.0)
extern "C" CFArrayRef _Nullable SecTrustCopyCertificateChain(SecTrustRef trust);
// security/seccertificatecopydata
extern "C" CFDataRef SecCertificateCopyData(SecCertificateRef certificate);
// security/seccertificatecopyvalues (macOS only)
extern "C" CFDictionaryRef _Nullable SecCertificateCopyValues(
    SecCertificateRef certificate, CFArrayRef _Nullable keys,
    CFErrorRef _Nullable* _Nullable error);
// security/sectrustwitherrorcallback
typedef void (^SecTrustWithErrorCallback)(SecTrustRef trustRef, bool result,
                                          CFErrorRef _Nullable error);
// security/sectrustevaluateasyncwitherror (macOS 10.15)
extern "C" OSStatus SecTrustEvaluateAsyncWithError(SecTrustRef trust, dispatch_queue_t queue,
                                                   SecTrustWithErrorCallback result);
// security/certificate_key_and_trust_services/certificates/certificate_property_keys
extern "C" const CFStringRef kSecPropertyKeyLabel;
// The dictionary from SecCertificateCopyValues maps each property to a further dictionary, and
// this key reads the value inside that one. The type of the value depends on the property, so it
// has to be checked before a cast.
extern "C" const CFStringRef kSecPropertyKeyValue;
// security/certificate_key_and_trust_services/certificates/certificate_oids
extern "C" const CFStringRef kSecOIDCommonName;
// These identify the parts of a distinguished name. To find one, walk the array held by the
// subject or issuer and compare the label of each entry with the constant.
extern "C" const CFStringRef kSecOIDCountryName;
extern "C" const CFStringRef kSecOIDOrganizationName;
extern "C" const CFStringRef kSecOIDOrganizationalUnitName;
// The value of a name is an array of labelled parts, not one string. A part such as the
// organizational unit may occur more than once, so a reader must choose between the first and all
// of them.
extern "C" const CFStringRef kSecOIDX509V1IssuerName;
extern "C" const CFStringRef kSecOIDX509V1SubjectName;
// Validity limits come as numbers of seconds from Core Foundation's reference date, which is
// 978307200 seconds after the Unix epoch. Reading one as Unix time would put it about 31 years too
// early.
extern "C" const CFStringRef kSecOIDX509V1ValidityNotAfter;
extern "C" const CFStringRef kSecOIDX509V1ValidityNotBefore;

// Security: client identities from PKCS#12, and the Keychain's generic passwords.
// security/security-framework-result-codes (errSecAuthFailed, errSecItemNotFound)
enum { errSecAuthFailed = -25293, errSecItemNotFound = -25300 };
// security/secidentity
typedef struct __SecIdentity* SecIdentityRef;
// security/secpkcs12import(_:_:_:)
extern "C" OSStatus SecPKCS12Import(CFDataRef pkcs12_data, CFDictionaryRef options,
                                    CFArrayRef _Nullable* _Nonnull items);
// security/ksecimportexportpassphrase
extern "C" const CFStringRef kSecImportExportPassphrase;
// security/ksecimportitemidentity
extern "C" const CFStringRef kSecImportItemIdentity;
// security/ksecimportitemcertchain
extern "C" const CFStringRef kSecImportItemCertChain;
// security/secitemcopymatching(_:_:)
extern "C" OSStatus SecItemCopyMatching(CFDictionaryRef query,
                                        CFTypeRef _Nullable* _Nullable result);
// security/secitemadd(_:_:)
extern "C" OSStatus SecItemAdd(CFDictionaryRef attributes, CFTypeRef _Nullable* _Nullable result);
// security/secitemdelete(_:)
extern "C" OSStatus SecItemDelete(CFDictionaryRef query);
// security/ksecclass
extern "C" const CFStringRef kSecClass;
// security/ksecclassgenericpassword
extern "C" const CFStringRef kSecClassGenericPassword;
// security/ksecattrservice
extern "C" const CFStringRef kSecAttrService;
// security/ksecattraccount
extern "C" const CFStringRef kSecAttrAccount;
// security/ksecattrlabel
extern "C" const CFStringRef kSecAttrLabel;
// security/ksecvaluedata
extern "C" const CFStringRef kSecValueData;
// security/ksecreturndata
extern "C" const CFStringRef kSecReturnData;
// security/ksecreturnattributes
extern "C" const CFStringRef kSecReturnAttributes;
// security/ksecmatchlimit
extern "C" const CFStringRef kSecMatchLimit;
// security/ksecmatchlimitone
extern "C" const CFStringRef kSecMatchLimitOne;

// MARK: CommonCrypto (the man page CC_SHA256(3cc))

#define CC_SHA256_DIGEST_LENGTH 32
// The length is 32 bits wide, so one call takes at most 4294967295 bytes; a larger size_t would be
// cut down silently on conversion.
typedef uint32_t CC_LONG;
// The caller owns md, which needs room for CC_SHA256_DIGEST_LENGTH bytes. The digest is raw:
// written as hexadecimal, its 32 bytes become 64 characters. An empty input still produces a full
// digest.
extern "C" unsigned char* CC_SHA256(const void* data, CC_LONG len, unsigned char* md);

// MARK: Foundation: what GNUstep's is older than

// foundation/nsurlsessionauthchallengedisposition
typedef NS_ENUM(NSInteger, NSURLSessionAuthChallengeDisposition) {
  // The credential passed along with a disposition counts only with this one. Default handling
  // leaves the decision to the system, cancelling ends the load, and rejecting moves on to the
  // next protection space, if the server offered one.
  NSURLSessionAuthChallengeUseCredential = 0,
  NSURLSessionAuthChallengePerformDefaultHandling = 1,
  NSURLSessionAuthChallengeCancelAuthenticationChallenge = 2,
  NSURLSessionAuthChallengeRejectProtectionSpace = 3,
};
// foundation/nshttpurlresponse/valueforhttpheaderfield(_:) (macOS 10.15)
@interface NSHTTPURLResponse (Apple)
- (nullable NSString*)valueForHTTPHeaderField:(NSString*)field;
// The result is nil when the response lacks the header, and the field name is matched without
// regard to case.
@end
// foundation/nskeyvaluechangekey
typedef NSString* NSKeyValueChangeKey;

// foundation/nsurlprotectionspace/servertrust
@interface NSURLProtectionSpace (Apple)
@property(readonly) SecTrustRef serverTrust;
// Meaningful only for a challenge whose authentication method is server trust, so the method is
// checked first. The reader does not own the object and must not release it; to use it after the
// challenge is gone, retain it.
@end
// foundation/nsurlcredential/credentialfortrust
@interface NSURLCredential (Apple)
+ (NSURLCredential*)credentialForTrust:(SecTrustRef)trust;
// Answering a server-trust challenge with this credential accepts the server's certificate, so the
// decision about the trust has to be made before it is created.
@end
// foundation/nsurlcredential/init(identity:certificates:persistence:)
@interface NSURLCredential (AppleIdentity)
+ (NSURLCredential*)credentialWithIdentity:(SecIdentityRef)identity
                              certificates:(nullable NSArray*)certArray
                               persistence:(NSURLCredentialPersistence)persistence;
// The identity already carries its own certificate and private key; the array adds others to send
// with it, such as intermediates, and may be nil.
@end
// foundation/nsurlerrorfailingurlpeertrusterrorkey
extern NSString* const NSURLErrorFailingURLPeerTrustErrorKey;
// foundation/nsurlsessiontask (GNUstep as packaged has no URLSession)
@interface NSURLSessionTask : NSObject <NSCopying, NSProgressReporting>
// foundation/nsurlsessiontask/resume()
- (void)resume;
// Tasks are created suspended. Without this call nothing is sent and the completion handler never
// runs.
@end
// foundation/nsurlsessiondatatask
@interface NSURLSessionDataTask : NSURLSessionTask
@end
// foundation/nsurlsession
@interface NSURLSession : NSObject
// foundation/nsurlsession/shared
@property(class, readonly, strong) NSURLSession* sharedSession;
// foundation/nsurlsession/datatask(with:completionhandler:), the form for a request
- (NSURLSessionDataTask*)dataTaskWithRequest:(NSURLRequest*)request
                           completionHandler:(void (^)(NSData* _Nullable data,
                                                       NSURLResponse* _Nullable response,
                                                       NSError* _Nullable error))completionHandler;
// The shared session calls the handler off the main thread, so work on the user interface must be
// sent to the main queue. An HTTP status such as 404 is not an error here: error stays nil and the
// status is read from the response.
@end

// MARK: AppKit: what GNUstep's is older than

// coregraphics/cgrect: on macOS, NSRect (foundation/nsrect) is this type.
typedef NSRect CGRect;
// appkit/nsevent/eventtype/keydown
static const NSEventType NSEventTypeKeyDown = (NSEventType)10;
// appkit/nsuserinterfaceitemidentifier
typedef NSString* NSUserInterfaceItemIdentifier;
// appkit/nsuserinterfaceitemidentification/identifier
@interface NSMenuItem (Apple)
@property(nullable, copy) NSUserInterfaceItemIdentifier identifier;
// Unlike the title, the identifier does not change with the language, so an item of WebKit's
// context menu can be recognised by comparing it with WKMenuItemIdentifierOpenLinkInNewWindow.
@end

// appkit/nsevent/modifierflags
enum : NSEventModifierFlags {
  // Each modifier is one bit, and an event may carry further bits besides these. Mask before
  // comparing: Command with Shift is 0x100000 | 0x20000 = 0x120000, and a plain equality test
  // would miss it whenever Caps Lock is on.
  NSEventModifierFlagShift = 1 << 17,
  NSEventModifierFlagControl = 1 << 18,
  NSEventModifierFlagOption = 1 << 19,
  NSEventModifierFlagCommand = 1 << 20,
  // Arrow keys set this bit as well as the keys of the number pad, so an exact comparison of the
  // modifiers for a shortcut with an arrow has to leave it out.
  NSEventModifierFlagNumericPad = 1 << 21,
};
// appkit/nsevent/hasprecisescrollingdeltas, appkit/nsevent/scrollingdeltay
@interface NSEvent (Apple)
@property(readonly) BOOL hasPreciseScrollingDeltas;
// The unit depends on hasPreciseScrollingDeltas: points when it is YES, as from a trackpad, and
// lines or rows when it is NO. Code that adds up deltas must scale the second kind first.
@property(readonly) CGFloat scrollingDeltaY;
@end
// appkit/nsview/willopenmenu
@interface NSView (Apple)
- (void)willOpenMenu:(NSMenu*)menu withEvent:(NSEvent*)event;
// Runs after the menu has been put together and before it is on screen, so an override can still
// remove, add or retarget items.
@end

// MARK: Network

// network/nw_path_t
@protocol OS_nw_path <NSObject>
@end
typedef NSObject<OS_nw_path>* nw_path_t;
// network/nw_path_monitor_t
@protocol OS_nw_path_monitor <NSObject>
@end
typedef NSObject<OS_nw_path_monitor>* nw_path_monitor_t;
// network/nw_path_monitor_update_handler_t
typedef void (^nw_path_monitor_update_handler_t)(nw_path_t path);
// network/nw_path_monitor_create
extern "C" nw_path_monitor_t nw_path_monitor_create(void);
// network/nw_path_monitor_set_queue
extern "C" void nw_path_monitor_set_queue(nw_path_monitor_t monitor, dispatch_queue_t queue);
// network/nw_path_monitor_set_update_handler
extern "C" void nw_path_monitor_set_update_handler(nw_path_monitor_t monitor,
                                                   nw_path_monitor_update_handler_t update_handler);
// network/nw_path_monitor_start
extern "C" void nw_path_monitor_start(nw_path_monitor_t monitor);
// network/nw_path_monitor_cancel
extern "C" void nw_path_monitor_cancel(nw_path_monitor_t monitor);

// MARK: UserNotifications

// usernotifications/unauthorizationoptions
typedef NS_OPTIONS(NSUInteger, UNAuthorizationOptions) {
  // The options are bits to be joined: Sound | Alert is 2 | 4 = 6.
  UNAuthorizationOptionBadge = (1 << 0),
  UNAuthorizationOptionSound = (1 << 1),
  UNAuthorizationOptionAlert = (1 << 2),
};
// usernotifications/unnotificationpresentationoptions (Banner and List: macOS 11.0)
typedef NS_OPTIONS(NSUInteger, UNNotificationPresentationOptions) {
  // Bit 2 is skipped because it belongs to the older alert option, which List and Banner replaced.
  // List | Banner is 8 | 16 = 24; Banner alone shows the notification without keeping it in
  // Notification Center, and zero shows nothing.
  UNNotificationPresentationOptionBadge = (1 << 0),
  UNNotificationPresentationOptionSound = (1 << 1),
  UNNotificationPresentationOptionList = (1 << 3),
  UNNotificationPresentationOptionBanner = (1 << 4),
};
// usernotifications/unnotificationactionoptions
typedef NS_OPTIONS(NSUInteger, UNNotificationActionOptions) {
  // Without Foreground, choosing the action delivers the response but does not bring the
  // application to the front.
  UNNotificationActionOptionAuthenticationRequired = (1 << 0),
  UNNotificationActionOptionDestructive = (1 << 1),
  UNNotificationActionOptionForeground = (1 << 2),
};
// usernotifications/unnotificationcategoryoptions
typedef NS_OPTIONS(NSUInteger, UNNotificationCategoryOptions) {
  // Without this option, dismissing a notification sends no response to the delegate, so code that
  // must notice a dismissal has to ask for it.
  UNNotificationCategoryOptionCustomDismissAction = (1 << 0),
};
// usernotifications/unnotificationdefaultactionidentifier
extern NSString* const UNNotificationDefaultActionIdentifier;

// usernotifications/unnotificationcontent
@interface UNNotificationContent : NSObject <NSCopying, NSMutableCopying, NSSecureCoding>
@property(readonly, copy) NSString* title;
@property(readonly, copy) NSString* body;
// Ties the content to a category registered with the notification center. If no registered
// category has this identifier, the notification appears without that category's buttons.
@property(readonly, copy) NSString* categoryIdentifier;
@end
// usernotifications/unmutablenotificationcontent
@interface UNMutableNotificationContent : UNNotificationContent
@property(copy) NSString* title;
// The properties are declared again to make them writable. A request keeps a copy of its content,
// so everything has to be set before the request is created; later changes do not reach it.
@property(copy) NSString* body;
@property(copy) NSString* categoryIdentifier;
@end
// usernotifications/unnotificationtrigger
@interface UNNotificationTrigger : NSObject <NSCopying, NSSecureCoding>
@end
// usernotifications/unnotificationrequest
@interface UNNotificationRequest : NSObject <NSCopying, NSSecureCoding>
@property(readonly, copy) NSString* identifier;
@property(readonly, copy) UNNotificationContent* content;
+ (instancetype)requestWithIdentifier:(NSString*)identifier
                              content:(UNNotificationContent*)content
                              trigger:(nullable UNNotificationTrigger*)trigger;
// A nil trigger delivers at once. Adding a request whose identifier is already in use replaces the
// earlier notification, so notifications that should stand side by side need different
// identifiers.
@end
// usernotifications/unnotification
@interface UNNotification : NSObject <NSCopying, NSSecureCoding>
@property(readonly, copy) UNNotificationRequest* request;
@end
// usernotifications/unnotificationresponse
@interface UNNotificationResponse : NSObject <NSCopying, NSSecureCoding>
@property(readonly, copy) UNNotification* notification;
// Holds the identifier of the chosen action, or UNNotificationDefaultActionIdentifier when the
// user opened the notification itself. The notification it belongs to is found through
// notification.request.identifier.
@property(readonly, copy) NSString* actionIdentifier;
@end
// usernotifications/unnotificationaction
@interface UNNotificationAction : NSObject <NSCopying, NSSecureCoding>
+ (instancetype)actionWithIdentifier:(NSString*)identifier
                               title:(NSString*)title
                             options:(UNNotificationActionOptions)options;
// The identifier is what comes back in the response, and the title is only what the user reads, so
// the title can be translated without touching the code that handles the action.
@end
// usernotifications/unnotificationcategory
@interface UNNotificationCategory : NSObject <NSCopying, NSSecureCoding>
+ (instancetype)categoryWithIdentifier:(NSString*)identifier
                               actions:(NSArray<UNNotificationAction*>*)actions
                     intentIdentifiers:(NSArray<NSString*>*)intentIdentifiers
                               options:(UNNotificationCategoryOptions)options;
@end

@class UNUserNotificationCenter;

// usernotifications/unusernotificationcenterdelegate
@protocol UNUserNotificationCenterDelegate <NSObject>
@optional
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:
             (void (^)(UNNotificationPresentationOptions options))completionHandler;
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
    didReceiveNotificationResponse:(UNNotificationResponse*)response
             withCompletionHandler:(void (^)(void))completionHandler;
// Both methods must call their completion handler, whatever they decide. If the first is not
// implemented, a notification that arrives while the application is in front is not shown.
@end

// usernotifications/unusernotificationcenter
@interface UNUserNotificationCenter : NSObject
@property(class, readonly) UNUserNotificationCenter* currentNotificationCenter;
// The reference is weak, so something else must keep the delegate alive; once it is released,
// responses go nowhere and no error is reported. Set it before launching finishes, or the response
// that started the application can be lost.
@property(nullable, weak) id<UNUserNotificationCenterDelegate> delegate;
- (void)requestAuthorizationWithOptions:(UNAuthorizationOptions)options
                      completionHandler:
                          (void (^)(BOOL granted, NSError* _Nullable error))completionHandler;
- (void)addNotificationRequest:(UNNotificationRequest*)request
         withCompletionHandler:(nullable void (^)(NSError* _Nullable error))completionHandler;
- (void)setNotificationCategories:(NSSet<UNNotificationCategory*>*)categories;
// The set replaces the categories registered before, so all of them go into one call. Completion
// handlers of the center may run on a background thread.
@end

// MARK: WebKit

@class WKWebView;
// Named ahead because the web view, its delegates and its handlers refer to one another, so no
// order of the full interfaces would do without forward declarations.
@class WKFrameInfo;
@class WKNavigation;
@class WKDownload;

// webkit/wkcontentworld (macOS 11.0)
@interface WKContentWorld : NSObject
@property(class, readonly) WKContentWorld* pageWorld;
+ (WKContentWorld*)worldWithName:(NSString*)name;
// The page world shares its global variables with the page's own scripts. A named world has
// separate globals over the same DOM, so the page can neither read nor replace what is defined
// there, and the same name gives the same world again.
@end

// webkit/wksecurityorigin
@interface WKSecurityOrigin : NSObject
@property(readonly, copy) NSString* protocol;
@property(readonly, copy) NSString* host;
// Zero means the default port of the protocol: a page on https at port 443 reports 0. Map it
// before comparing with an origin that spells its port out.
@property(readonly) NSInteger port;
@end

// webkit/wkframeinfo
@interface WKFrameInfo : NSObject <NSCopying>
@property(readonly, getter=isMainFrame) BOOL mainFrame;
// The origin of the frame itself. In an embedded frame it can differ from the origin of the web
// view's URL, so decisions about who is asking rest on this one.
@property(readonly) WKSecurityOrigin* securityOrigin;
@end

// webkit/wknavigation
@interface WKNavigation : NSObject
@end

// webkit/wknavigationtype
typedef NS_ENUM(NSInteger, WKNavigationType) {
  // Counts up from 0 to 4 by position, so the order must stay as it is; Other lies outside the run
  // at -1 and covers loads that none of the kinds above describes, such as those the program
  // starts.
  WKNavigationTypeLinkActivated,
  WKNavigationTypeFormSubmitted,
  WKNavigationTypeBackForward,
  WKNavigationTypeReload,
  WKNavigationTypeFormResubmitted,
  WKNavigationTypeOther = -1,
};

// webkit/wknavigationaction
@interface WKNavigationAction : NSObject
@property(readonly, copy) NSURLRequest* request;
@property(readonly) WKFrameInfo* sourceFrame;
@property(readonly) WKFrameInfo* targetFrame;
@property(readonly) WKNavigationType navigationType;
// webkit/wknavigationaction/shouldperformdownload (macOS 11.3)
@property(readonly) BOOL shouldPerformDownload;
// YES when the page asked for a download, as with a link that has the download attribute. It takes
// effect only if the delegate answers with the download policy.
@end

// webkit/wknavigationresponse
@interface WKNavigationResponse : NSObject
@property(readonly, getter=isForMainFrame) BOOL forMainFrame;
@property(readonly, copy) NSURLResponse* response;
// NO means that WebKit cannot display the type, so allowing the response would show nothing
// useful; this is the usual reason to answer with the download policy.
@property(readonly) BOOL canShowMIMEType;
@end

// webkit/wknavigationactionpolicy
typedef NS_ENUM(NSInteger, WKNavigationActionPolicy) {
  // The decision handler takes exactly one of these, now or later, and the navigation waits until
  // it does. Download turns the navigation into a WKDownload, which arrives in
  // navigationAction:didBecomeDownload:.
  WKNavigationActionPolicyCancel,
  WKNavigationActionPolicyAllow,
  WKNavigationActionPolicyDownload,
};

// webkit/wknavigationresponsepolicy
typedef NS_ENUM(NSInteger, WKNavigationResponsePolicy) {
  // Decided once the headers are known, so the MIME type and Content-Disposition can count, which
  // is too early to know for the action policy. Download leads to
  // navigationResponse:didBecomeDownload:.
  WKNavigationResponsePolicyCancel,
  WKNavigationResponsePolicyAllow,
  WKNavigationResponsePolicyDownload,
};

// webkit/wkwindowfeatures
@interface WKWindowFeatures : NSObject
@property(nullable, readonly) NSNumber* width;
// Nil when the page asked for no height, which is different from zero; the window then needs a
// default of its own.
@property(nullable, readonly) NSNumber* height;
@end

// webkit/wkopenpanelparameters
@interface WKOpenPanelParameters : NSObject
@property(readonly) BOOL allowsDirectories;
// When NO, the completion handler should be given at most one URL. Cancelling the panel is
// reported with nil.
@property(readonly) BOOL allowsMultipleSelection;
@end

// webkit/wkmediacapturetype (macOS 12.0)
typedef NS_ENUM(NSInteger, WKMediaCaptureType) {
  // These are plain values 0, 1 and 2, not bits: joining camera and microphone with | would give
  // 1, which is the microphone alone. Compare for equality and treat the combined case separately.
  WKMediaCaptureTypeCamera,
  WKMediaCaptureTypeMicrophone,
  WKMediaCaptureTypeCameraAndMicrophone,
};

// webkit/wkpermissiondecision (macOS 12.0)
typedef NS_ENUM(NSInteger, WKPermissionDecision) {
  // Prompt leaves the question to WebKit, which asks the user. Grant skips that question only; the
  // system's own permission for the camera or microphone still applies to the application.
  WKPermissionDecisionPrompt,
  WKPermissionDecisionGrant,
  WKPermissionDecisionDeny,
};

// webkit/wkfindconfiguration (macOS 11.0)
@interface WKFindConfiguration : NSObject <NSCopying>
@property(nonatomic) BOOL backwards;
@property(nonatomic) BOOL caseSensitive;
// On by default, unlike the two above: a search that passes the end goes on from the start, so
// repeated searches do not run out of matches while one exists.
@property(nonatomic) BOOL wraps;
@end

// webkit/wkfindresult (macOS 11.0)
@interface WKFindResult : NSObject <NSCopying>
@property(nonatomic, readonly) BOOL matchFound;
// The only outcome is found or not found. There is no count or position, so a find bar built on it
// cannot show "3 of 12".
@end

// webkit/wkmenuitemidentifieropenlinkinnewwindow
extern NSString* const WKMenuItemIdentifierOpenLinkInNewWindow;

// webkit/wkscriptmessage
@interface WKScriptMessage : NSObject
@property(nonatomic, readonly, copy) id body;
// Weak, so it is nil if the view went away before the message was handled.
@property(nullable, nonatomic, readonly, weak) WKWebView* webView;
@property(nonatomic, readonly, copy) WKFrameInfo* frameInfo;
// The name under which the handler was added, which lets one object serve several names and tell
// them apart.
@property(nonatomic, readonly, copy) NSString* name;
@end

@class WKUserContentController;

// webkit/wkscriptmessagehandler
@protocol WKScriptMessageHandler <NSObject>
@required
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message;
@end

// webkit/wkscriptmessagehandlerwithreply (macOS 11.0)
@protocol WKScriptMessageHandlerWithReply <NSObject>
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:
                     (void (^)(id _Nullable reply, NSString* _Nullable errorMessage))replyHandler;
// The handler is called once. A non-nil error message rejects the promise that postMessage
// returned in the page; otherwise the promise resolves with the reply. Until then the page's await
// stays pending.
@end

// webkit/wkuserscriptinjectiontime
typedef NS_ENUM(NSInteger, WKUserScriptInjectionTime) {
  // At the start the script runs before the page's own scripts, but there is no content to touch
  // yet. At the end the document has been parsed, although images and other resources may still be
  // loading.
  WKUserScriptInjectionTimeAtDocumentStart,
  WKUserScriptInjectionTimeAtDocumentEnd,
};

// webkit/wkuserscript
@interface WKUserScript : NSObject <NSCopying>
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly;
@end

// webkit/wkusercontentcontroller
@interface WKUserContentController : NSObject <NSSecureCoding>
- (void)addUserScript:(WKUserScript*)userScript;
- (void)addScriptMessageHandler:(id<WKScriptMessageHandler>)scriptMessageHandler
                           name:(NSString*)name;
// webkit/wkusercontentcontroller/addscriptmessagehandlerwithreply (macOS 11.0)
- (void)addScriptMessageHandlerWithReply:(id<WKScriptMessageHandlerWithReply>)scriptMessageHandler
                            contentWorld:(WKContentWorld*)contentWorld
                                    name:(NSString*)name;
// webkit/wkusercontentcontroller/removeallscriptmessagehandlers (macOS 11.0)
- (void)removeAllScriptMessageHandlers;
// The controller holds its handlers strongly. If a handler owns the web view, the two keep each
// other alive through the configuration, and removing the handlers on closing is what breaks the
// cycle.
@end

// webkit/wkprocesspool
@interface WKProcessPool : NSObject <NSSecureCoding>
@end

// webkit/wkwebsitedatastore
@interface WKWebsiteDataStore : NSObject <NSSecureCoding>
+ (WKWebsiteDataStore*)defaultDataStore;
// The default store is persistent and shared by the views that use it, so cookies and local
// storage survive a restart and are common to all of those windows.
@end

// webkit/wkurlschemetask
@protocol WKURLSchemeTask <NSObject>
@property(nonatomic, readonly, copy) NSURLRequest* request;
- (void)didReceiveResponse:(NSURLResponse*)response;
- (void)didReceiveData:(NSData*)data;
- (void)didFinish;
- (void)didFailWithError:(NSError*)error;
// The order is fixed: one response, then data in as many pieces as needed, then either finish or
// failure. Calling out of order, or after the task was stopped, raises an exception.
@end

// webkit/wkurlschemehandler
@protocol WKURLSchemeHandler <NSObject>
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
// After stop is called the task must not be touched again, so work that answers from another
// thread has to check for it before each call.
@end

// webkit/wkwebviewconfiguration
@interface WKWebViewConfiguration : NSObject <NSSecureCoding, NSCopying>
@property(nonatomic, strong) WKProcessPool* processPool;
@property(nonatomic, strong) WKUserContentController* userContentController;
@property(nonatomic, strong) WKWebsiteDataStore* websiteDataStore;
- (void)setURLSchemeHandler:(id<WKURLSchemeHandler>)urlSchemeHandler
               forURLScheme:(NSString*)urlScheme;
// Schemes that WebKit handles itself, such as https, and schemes that already have a handler raise
// an exception. Register before creating the view: it copies the configuration, and later changes
// to the original do not add a scheme.
@end

// webkit/wkdownloaddelegate (macOS 11.3)
@protocol WKDownloadDelegate <NSObject>
@required
- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler;
// The destination above is required because nothing is written until its handler is called. It
// must be a file that does not exist yet in a directory that does; nil cancels the download.
@optional
- (void)downloadDidFinish:(WKDownload*)download;
- (void)download:(WKDownload*)download
    didFailWithError:(NSError*)error
          resumeData:(nullable NSData*)resumeData;
@end

// webkit/wkdownload (macOS 11.3)
@interface WKDownload : NSObject <NSProgressReporting>
@property(nonatomic, readonly) NSURLRequest* originalRequest;
@property(nonatomic, readonly, weak) WKWebView* webView;
// Weak, and to be set as soon as didBecomeDownload hands the object over, since the delegate is
// what supplies the destination. The owner must keep both the delegate and the download alive.
@property(nonatomic, weak) id<WKDownloadDelegate> delegate;
- (void)cancel:(void (^_Nullable)(NSData* _Nullable resumeData))completionHandler;
@end

// webkit/wknavigationdelegate
@protocol WKNavigationDelegate <NSObject>
@optional
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler;
- (void)webView:(WKWebView*)webView didStartProvisionalNavigation:(WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(WKNavigation*)navigation
                       withError:(NSError*)error;
- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView
    didFailNavigation:(WKNavigation*)navigation
            withError:(NSError*)error;
- (void)webView:(WKWebView*)webView
    didReceiveAuthenticationChallenge:(NSURLAuthenticationChallenge*)challenge
                    completionHandler:
                        (void (^)(NSURLSessionAuthChallengeDisposition disposition,
                                  NSURLCredential* _Nullable credential))completionHandler;
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView;
- (void)webView:(WKWebView*)webView
     navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download;
- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download;
// A load starts provisionally, commits, then finishes. Failures before the commit arrive in
// didFailProvisionalNavigation, later ones in didFailNavigation, so both are needed to catch every
// failed load. Each decision or completion handler must be called exactly once; WebKit raises an
// exception if one is dropped.
@end

// webkit/wkuidelegate
@protocol WKUIDelegate <NSObject>
@optional
- (nullable WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures;
- (void)webViewDidClose:(WKWebView*)webView;
- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(nullable NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* _Nullable result))completionHandler;
- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* _Nullable URLs))completionHandler;
// (macOS 12.0)
- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision decision))decisionHandler;
// The page's script is halted in alert, confirm and prompt until the handler is called, once, even
// if the window closes meanwhile. A view returned for a new window must be built with the
// configuration passed in; nil opens none.
@end

// webkit/wkwebview
@interface WKWebView : NSView
- (instancetype)initWithFrame:(CGRect)frame configuration:(WKWebViewConfiguration*)configuration;
@property(nonatomic, readonly, copy) WKWebViewConfiguration* configuration;
@property(nullable, nonatomic, weak) id<WKNavigationDelegate> navigationDelegate;
// Both delegates are weak, so the owner of the view has to hold them; if they are released, the
// view silently falls back to default behaviour.
@property(nullable, nonatomic, weak) id<WKUIDelegate> UIDelegate;
@property(nullable, nonatomic, readonly, copy) NSString* title;
@property(nullable, nonatomic, readonly, copy) NSURL* URL;
// webkit/wkwebview/pagezoom (macOS 11.0)
@property(nonatomic) CGFloat pageZoom;
// webkit/wkwebview/underpagebackgroundcolor (macOS 12.0)
@property(nonatomic, null_resettable, copy) NSColor* underPageBackgroundColor;
- (nullable WKNavigation*)loadRequest:(NSURLRequest*)request;
- (nullable WKNavigation*)loadHTMLString:(NSString*)string baseURL:(nullable NSURL*)baseURL;
- (nullable WKNavigation*)reload;
- (nullable WKNavigation*)goBack;
- (nullable WKNavigation*)goForward;
- (void)evaluateJavaScript:(NSString*)javaScriptString
         completionHandler:
             (void (^_Nullable)(_Nullable id, NSError* _Nullable error))completionHandler;
// webkit/wkwebview/evaluatejavascript (macOS 11.0)
- (void)evaluateJavaScript:(NSString*)javaScriptString
                   inFrame:(nullable WKFrameInfo*)frame
            inContentWorld:(WKContentWorld*)contentWorld
         completionHandler:
             (void (^_Nullable)(_Nullable id, NSError* _Nullable error))completionHandler;
// webkit/wkwebview/callasyncjavascript (macOS 11.0)
- (void)callAsyncJavaScript:(NSString*)functionBody
                  arguments:(nullable NSDictionary<NSString*, id>*)arguments
                    inFrame:(nullable WKFrameInfo*)frame
             inContentWorld:(WKContentWorld*)contentWorld
          completionHandler:
              (void (^_Nullable)(_Nullable id, NSError* _Nullable error))completionHandler;
// webkit/wkwebview/findstring (macOS 11.0)
- (void)findString:(NSString*)string
    withConfiguration:(nullable WKFindConfiguration*)configuration
    completionHandler:(void (^)(WKFindResult* result))completionHandler;
// webkit/wkwebview/printoperationwithprintinfo (macOS 11.0)
- (NSPrintOperation*)printOperationWithPrintInfo:(NSPrintInfo*)printInfo;
// The asynchronous call takes a function body, so return and await work in it, and its arguments
// become local variables, which spares quoting values into the source. Plain evaluation yields the
// last expression instead. A nil frame means the main frame.
@end

#pragma clang assume_nonnull end

#endif  // __OBJC__
