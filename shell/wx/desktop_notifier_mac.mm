// Notifications through the user notification center. Built with ARC.
#import <Foundation/Foundation.h>
#import <UserNotifications/UserNotifications.h>

#include <map>
#include <set>

#include "shell/engine/text_mac.h"
#include "shell/wx/desktop_notifier.h"

using kivo::shell::engine::ns_string;
using kivo::shell::engine::utf8;
using kivo::shell::wx::DesktopNotification;

// Shows our notifications while the application is in front too, and runs their actions.
@interface KivoNotificationDelegate : NSObject <UNUserNotificationCenterDelegate>
- (void)setAction:(std::function<void()>)action forIdentifier:(NSString*)identifier;
@end

@implementation KivoNotificationDelegate {
  std::map<std::string, std::function<void()>> _actions;
}

- (void)setAction:(std::function<void()>)action forIdentifier:(NSString*)identifier {
  _actions[utf8(identifier)] = std::move(action);
}

- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions))completionHandler {
  completionHandler(UNNotificationPresentationOptionBanner | UNNotificationPresentationOptionList);
}

- (void)userNotificationCenter:(UNUserNotificationCenter*)center
    didReceiveNotificationResponse:(UNNotificationResponse*)response
             withCompletionHandler:(void (^)(void))completionHandler {
  NSString* identifier = response.notification.request.identifier;
  const bool wanted =
      [response.actionIdentifier isEqualToString:UNNotificationDefaultActionIdentifier] ||
      [response.actionIdentifier isEqualToString:@"abrir"];
  // Delegate calls may come on another queue; actions touch windows.
  dispatch_async(dispatch_get_main_queue(), ^{
    const auto found = self->_actions.find(utf8(identifier));
    if (found == self->_actions.end()) return;
    auto action = found->second;
    self->_actions.erase(found);
    if (wanted && action) action();
  });
  completionHandler();
}
@end

namespace kivo::shell::wx {

namespace {

class MacNotifier final : public DesktopNotifier {
 public:
  MacNotifier() {
    delegate_ = [[KivoNotificationDelegate alloc] init];
    UNUserNotificationCenter.currentNotificationCenter.delegate = delegate_;
  }
  ~MacNotifier() override { UNUserNotificationCenter.currentNotificationCenter.delegate = nil; }

  void show(DesktopNotification notification, std::function<void()> unreachable) override {
    UNUserNotificationCenter* center = UNUserNotificationCenter.currentNotificationCenter;
    UNMutableNotificationContent* content = [[UNMutableNotificationContent alloc] init];
    content.title = ns_string(notification.title);
    content.body = ns_string(notification.body);
    if (!notification.action_label.empty()) {
      content.categoryIdentifier = category_for(notification.action_label);
    }
    NSString* identifier = [NSUUID UUID].UUIDString;
    if (notification.on_action) {
      [delegate_ setAction:std::move(notification.on_action) forIdentifier:identifier];
    }
    UNNotificationRequest* request = [UNNotificationRequest requestWithIdentifier:identifier
                                                                          content:content
                                                                          trigger:nil];
    // Asked once by the system; a refusal, now or earlier, means the window shows it instead.
    auto fallback = std::make_shared<std::function<void()>>(std::move(unreachable));
    [center requestAuthorizationWithOptions:UNAuthorizationOptionAlert
                          completionHandler:^(BOOL granted, NSError*) {
                            if (!granted) {
                              dispatch_async(dispatch_get_main_queue(), ^{
                                if (*fallback) (*fallback)();
                              });
                              return;
                            }
                            [center addNotificationRequest:request
                                     withCompletionHandler:^(NSError* failed) {
                                       if (failed == nil) return;
                                       dispatch_async(dispatch_get_main_queue(), ^{
                                         if (*fallback) (*fallback)();
                                       });
                                     }];
                          }];
  }

 private:
  // A category per button label, all of them registered with the center.
  NSString* category_for(const std::string& label) {
    NSString* identifier = ns_string("kivo." + label);
    if (labels_.insert(label).second) {
      NSMutableSet<UNNotificationCategory*>* categories = [NSMutableSet set];
      for (const auto& known : labels_) {
        UNNotificationAction* action =
            [UNNotificationAction actionWithIdentifier:@"abrir"
                                                 title:ns_string(known)
                                               options:UNNotificationActionOptionForeground];
        [categories
            addObject:[UNNotificationCategory categoryWithIdentifier:ns_string("kivo." + known)
                                                             actions:@[ action ]
                                                   intentIdentifiers:@[]
                                                             options:0]];
      }
      [UNUserNotificationCenter.currentNotificationCenter setNotificationCategories:categories];
    }
    return identifier;
  }

  KivoNotificationDelegate* delegate_;
  std::set<std::string> labels_;
};

}  // namespace

std::unique_ptr<DesktopNotifier> DesktopNotifier::create(const PackageInfo&) {
  return std::make_unique<MacNotifier>();
}

}  // namespace kivo::shell::wx
