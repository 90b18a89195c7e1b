// The file a StderrCapture sends standard error to. One definition per
// platform: StderrCaptureFile.cpp for the native hosts (an anonymous
// temporary file), web/WebStderrCapture.cpp for the WebAssembly build.
// Called by StderrCapture::start() and stop().
#pragma once

#include <cstdio>
#include <string>

namespace lumorax::stderrfile {

// A fresh, empty file open for reading and writing; null with `error` set
// if none could be made.
std::FILE* open(std::string* error);
// Closes a file from open() and removes what it leaves behind.
void close(std::FILE* file);

} // namespace lumorax::stderrfile
