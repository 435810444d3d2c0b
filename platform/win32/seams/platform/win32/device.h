// The device root: the host folder that stands for "\". Whoever starts the platform
// (the application's start-up, a test, a benchmark) chooses it before the first call
// into the file system.
#pragma once

#include <string>

// Opens hostFolder as the device root. Returns false, with a reason in *error when
// given, if the folder is missing or cannot be opened.
bool DeviceSetRoot(const std::string& hostFolder, std::string* error = nullptr);
// The host folder of the device root (resolved, absolute); empty before DeviceSetRoot.
const std::string& DeviceRootHostPath();

// Whether links that lead out of the root are followed (the platform's --wide-links); off
// by default: such a link is an entry of its own that cannot be passed through.
void DeviceSetWideLinks(bool bWideLinks);
bool DeviceWideLinks();
