# The oldest macOS the application runs on, in one place: the compiler's minimum
# (-mmacosx-version-min) and the bundle's LSMinimumSystemVersion (Info.plist.in) both come from
# here. macOS 12 is the first with every call the engine makes unguarded (underPageBackgroundColor,
# SecTrustCopyCertificateChain, the camera and microphone question); anything newer needs an
# @available guard, which the engine's build enforces (-Werror=unguarded-availability-new).
# Included before project(), where CMake reads it.
set(CMAKE_OSX_DEPLOYMENT_TARGET 12.0 CACHE STRING "The oldest macOS the application runs on")
