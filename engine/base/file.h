// Files the engine's way: opening with waiting (and asking the user) while another program
// holds a file, writing with an error box, lines, appending, splitting, mapping, copying,
// moving and file times. Handles are the platform's small file handles (-1 = none); the
// HFILE of _lopen and the HANDLE of CreateFileA are the same ids.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct LIST;

// ---- Opening and testing -----------------------------------------------------------------

// Whether a file or folder exists (its attributes can be read).
int FILE_Exists(const char* name);
// Whether the file can be opened for reading with read sharing.
int FL7(const char* name);

// Opens an existing file with _lopen's mode (OF_READ/OF_WRITE/OF_READWRITE | OF_SHARE_*).
// A missing file shows "Le fichier n'existe pas." titled with its name and gives -1 at once.
// While the file is in use (access denied, sharing or lock violation) it tries again every
// 100 ms; every 3 s it asks whether to go on waiting, and a No gives -1.
HFILE FILE_OpenMode(const char* name, int mode);
// FILE_OpenMode, then closes the file: 1 when it opened.
int FILE_IsOpenable(const char* name, int mode);

// Opens with _lopen's mode, trying for up to 9999 ms while the file is held by another
// handle (a second's wait between tries). Access denied ends at once with the warning
// "Accès au fichier %s impossible !" (the read-only attribute is never touched); any other
// failure shows "Ouverture du fichier %s impossible !". The handle, or -1.
HFILE FILE_OpenWithShareMode(const char* name, int mode);

// Opens for reading and writing and proves it by reading the first byte and writing it
// back: 1 with *handle positioned at 0; 0 with the file closed and *handle -1 on failure
// (an empty file fails).
int FILE_OpenReadWrite(const char* name, HFILE* handle);

// Size of an open file, its position kept; -1 for a bad handle.
int32_t FILE_Length(HFILE handle);
// Size of a named file; -1 when it cannot be opened.
int32_t FILE_Length(const char* name);

namespace orvex {
// Positions in an open file, in pieces that the 32-bit calls can take: the position (-1 for
// a bad handle), a move to an absolute offset (whether it got there), and the size with the
// position kept (-1 when it cannot be had).
int64_t FileTell(HFILE h);
bool FileSeekTo(HFILE h, int64_t offset);
int64_t FileSizeOf(HFILE h);

// For its life (on this thread), the bytes read at an offset from a file that is read again and
// again (a catalogue served from its file, read item by item for every object an undo brings
// back) come from one read of the whole file, made once the file has been asked often enough
// that a single read costs less; a file read a few times is read as before. The copy is kept
// for the open handle it came from: a file closed and opened again (a catalogue written anew in
// the meantime) is read again, and a write through the handle lets the copy go. Scopes nest.
class KeptFileReads {
  public:
    KeptFileReads();
    ~KeptFileReads();
    KeptFileReads(const KeptFileReads&) = delete;
    KeptFileReads& operator=(const KeptFileReads&) = delete;
};
// The bytes at an absolute offset of an open file from the copy kept for it: 1 read, 0 not
// there (as a read through the handle would fail), -1 when no copy serves the handle (the
// caller reads through it). The file's position is left alone.
int ReadKeptFileBytes(HFILE h, int64_t offset, void* buffer, int64_t bytes);
// The size of the copy kept for a handle, -1 when none serves it.
int64_t KeptFileSize(HFILE h);
// A write through the handle: its copy no longer stands for the file.
void ForgetKeptFile(HFILE h);
// Reads at an offset made through a handle (not from a kept copy) since the process started.
uint64_t FileOffsetReadsMade();
void CountFileOffsetRead();
} // namespace orvex

// ---- Reading and writing -----------------------------------------------------------------

// Writes n bytes; n <= 0 succeeds at once. A short write shows "xw.dll : file write error"
// in a warning box without title and gives 0.
int FILE_Write(HFILE handle, const void* bytes, int n);
// The text without its NUL; a null text succeeds.
int FILE_WriteString(HFILE handle, const char* text);
// n CR LF pairs; 1 when all were written.
int FILE_WriteCRLF(HFILE handle, int n);
// The text and CR LF; 1 when all bytes were written (no box).
int FL9(HFILE handle, const char* text);
// A text whose lines are separated by CR LF, written with newLine in place of each CR LF.
int FILE_WriteLines(HFILE handle, const char* text, const char* newLine);
// head, CR LF, body with " //" in place of each line break, CR LF, tail the same way when
// given, CR LF, one blank, CR LF.
int FILE_WriteBlock(HFILE handle, const char* head, const char* body, const char* tail);
// Creates or truncates (attributes as _lcreat's); on failure a warning box "xw.dll : file
// create error" titled with the file name. The handle, or -1.
HFILE FILE_Creat(const char* name, int attributes);

// Reads the next line into buffer: at most size - 1 bytes, the text ended at the first CR,
// the file position moved to just after the line's CR LF (a CR not followed by LF is
// passed alone), or to the end of what was read when there is no CR. 0 only on a read error
// or a bad argument; at the end of the file the line is empty.
int FL71(HFILE handle, char* buffer, int size);

// Reads one line of a stream into a char-buffer LIST (emptied first) as a NUL-ended text:
// a final line feed becomes the NUL, and CR, TAB, LF and blanks before it are removed. 0
// when nothing was read (or the list cannot grow).
int FILE_GetLine(FILE* stream, LIST* list);

// Index of the first of n 16-bit values stored from offset that equals key; -1 when none,
// or when the file ends before the n values.
int FL73(HFILE handle, int32_t offset, int n, int16_t key);

// Appends a text to a file, creating it when missing.
int FILE_AppendString(const char* name, const char* text);
// Appends the whole content of a named file to the end of an open file.
int FILE_AppendFile(HFILE handle, const char* name);
// The same with the target given by name (opened for reading and writing).
int FILE_AppendFileToFile(const char* name, const char* other);
// Keeps the first n bytes of a file in it and writes the remaining bytes to the file rest
// (created or truncated). The file is cut only once rest is written.
int FILE_Split(const char* name, const char* rest, int32_t n);

// Maps a whole existing file into memory (CreateFileA access and share, the mapping's
// protection, the view's access): its address, the two handles and optionally its size.
// Null on failure, with the handles closed and set to 0.
void* FILE_MapToMemory(const char* name, DWORD access, DWORD share, DWORD protection,
                       DWORD viewAccess, HANDLE* file, HANDLE* mapping, DWORD* size);
// Unmaps and closes both handles; 1 when all went well.
int FILE_Unmap(const void* address, HANDLE file, HANDLE mapping);

// ---- Copying and moving ------------------------------------------------------------------

// Copies a file over another; the same text for both succeeds without copying.
int FL1(const char* source, const char* target);
// Deletes target, then renames; when renaming fails (another drive) copies and deletes the
// source. When the copy fails too: "Déplacement de %s vers %s impossible." titled "Erreur"
// with an error icon, and 0.
int FILE_Move(const char* source, const char* target);

// ---- Times and sizes ---------------------------------------------------------------------

// A time of the file as seconds since 1970: which 0 creation, 1 last change, any other last
// access; 0 when the file is missing.
int32_t FILENAME_GetLTime(const char* name, int which);
// The three file times, each may be null; 0 when the file cannot be opened.
int FILENAME_GetTime(const char* name, FILETIME* created, FILETIME* accessed, FILETIME* written);
int FILENAME_SetTime(const char* name, const FILETIME* created, const FILETIME* accessed,
                     const FILETIME* written);
// The last-write time only.
int FILE_GetUpdatingDate(const char* name, FILETIME* time);
int FILE_SetUpdatingDate(const char* name, const FILETIME* time);
// Compares the last-write times: negative, 0, positive as a is older, equal, newer. A file
// that cannot be read counts as the oldest.
int FILE_CompareUpdatingDates(const char* a, const char* b);
// The last-write time as a calendar date and time (universal time) and the size, each when
// asked; 0 when the file cannot be opened.
int FILE_GetDateAndSize(const char* name, SYSTEMTIME* date, DWORD* size);

// ---- File dialog -------------------------------------------------------------------------

// The engine's Open or Save dialog with a title and filter name from resources (kind 0 and
// 2 open, 1 save; with kind 2 the chosen file is deleted once the user confirms). The title
// is string titleId of module (127 characters); a filter holding "|" is used as given, else
// one pair is made of string filterNameId (39 characters; the pattern when 0) and the pattern
// (filter, else "*." and extension, else "*.*"). initial names the first file, with its folder
// when it has one. Returns the dialog's result; 0 without a dialog for another kind.
int FL2(char* path, HWND owner, const char* initial, int kind, HMODULE module, int titleId,
        const char* filter, const char* extension, int filterNameId);

namespace orvex {

// Message-box buttons and answers used by the file functions (the Windows values).
constexpr unsigned kMbYesNo = 0x0004;
constexpr unsigned kMbIconQuestion = 0x0020;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// A resource text with its one "%s" replaced by argument ("%%" gives "%"; any other
// directive stays as written, so a translated text cannot upset the formatting).
std::string FormatResourceText(int id, const char* argument, int maxLength);

} // namespace orvex
