#pragma once

// The numbered file service: files addressed by small numbers the program chooses, held open
// within one operation. An operation on a number that is not open does nothing.
// Paths are file-system paths (UTF-8 on this system). A thin layer over base::fs (its File does
// every read and write); the store reads and writes bodies through base::fs itself, confined to
// files/.

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// Opens for reading and writing, creating the file empty when it does not exist; an existing
// file is neither cut nor changed.
bool OpenFileReadWrite(int number, const std::string& path);
// Opens an existing file for reading only.
bool OpenFileRead(int number, const std::string& path);
bool IsFileOpen(int number);
std::int64_t FileLength(int number);
// Reads up to count bytes from the current position; returns how many were read.
std::int64_t ReadData(int number, void* buffer, std::int64_t count);
void FileSeek(int number, std::int64_t offset);
// Writes the text's bytes followed by CR LF (buffered until CloseFile).
bool WriteStringLine(int number, std::string_view text);
// Writes out what is buffered, then closes. False when the buffered bytes did not reach the file.
bool CloseFile(int number);
void CloseAllFiles();
bool DeleteFile(const std::string& path);

} // namespace base
