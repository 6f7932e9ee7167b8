/*
 * unrar.h - the public interface of libunrar.so, our RAR extraction library.
 *
 * Seven functions open an archive, walk its file headers one by one and extract or skip the
 * file of the last header read. Any C program can use it: plain C names, the platform's C
 * calling convention, records with the platform's natural alignment.
 *
 * What it provides: RAR 1.5-4.x and RAR 5.0 archives, single or in volumes of either naming
 * (name.part1.rar, name.part01.rar ...; name.rar, name.r00 ... name.r99, name.s00 ...),
 * self-extracting ones included; stored data, RAR 1.5, 2.0 and 2.9-4.x compressed data (our
 * own decoders: LZ, the 2.0 multimedia mode, PPMd, filters, solid archives) and RAR 5
 * compressed data (our own decoder too, RAR 7.0's variant included: every dictionary the
 * header declares, its window sized by what the stream needs; solid, in volumes, of unknown
 * size); the archive comment; every file checked against its CRC32
 * (ISA-L) and BLAKE2sp (libb2), where the header has one, before it gets its name; AES
 * decryption (Nettle) of RAR 3.x/4.x (AES-128) and RAR 5.0 (AES-256, with the password
 * check value and the keyed checksums) files and headers, a file split across volumes
 * included, with the password that RARSetPassword gives.
 * libb2.so.1 and libnettle.so.8 are loaded at run time (dlopen), by the first file that
 * needs them: a file with a BLAKE2sp hash, an encrypted file or header (libarchive is never
 * loaded). Where libb2 is missing, such a file fails with ERAR_UNKNOWN_FORMAT and the others
 * extract; without Nettle nothing encrypted is read (ERAR_BAD_DATA).
 * What it leaves out: the ciphers before AES (encrypted entries of unpack versions below 2.9
 * fail with ERAR_UNKNOWN_FORMAT), the archive comment of an archive with encrypted headers
 * (not reported: it can be read only after the open), file comments, owners, NTFS streams
 * and ACLs, writing or changing archives.
 *
 * Passwords: a missing password is ERAR_MISSING_PASSWORD and a wrong one ERAR_BAD_PASSWORD,
 * wherever the library can tell. For an encrypted file they come from RARProcessFile before
 * any data is read, and the file stays the current one: set another password and call
 * RARProcessFile again (or read the next header, which skips it). RAR 5.0 knows a wrong
 * password from the check value; RAR 3.x/4.x files have none, so there a wrong password shows
 * as ERAR_BAD_DATA, damaged data or a checksum mismatch (and an empty file, having no data,
 * comes out empty); a check value whose own checksum is wrong is ignored, and the data's
 * checksum decides. No file is left under its name. For an archive with encrypted headers
 * they come from RARReadHeader, from the first call on, and are not lasting: after
 * RARSetPassword the same header is read again (a RAR 3.x/4.x header that fails its checksum
 * is a wrong password until one header has decrypted right; after that it is damage,
 * ERAR_BAD_DATA). Keys are derived once per salt and password (tens of milliseconds each)
 * and kept, never in files or logs, until the password changes or the archive is closed;
 * then they are wiped, with every copy the derivation and the decryption made on the way (on
 * helper threads' stacks too). What one handle may spend on key derivation is bounded: a password
 * that failed a RAR 5.0 check value, and passed none, derives no key for a further salt (the
 * files of those salts get ERAR_BAD_PASSWORD at once), and keys are derived for at most 8
 * different salts per handle, whatever passwords it is given; what needs a ninth gets
 * ERAR_KEY_LIMIT (writers use one salt per archive, one more each time files are added).
 *
 * Error policy: every function that can fail returns one of the ERAR_* codes below (0 means
 * success); RAROpenArchive reports its code in the record's OpenResult. No function prints,
 * aborts or throws. A damaged or truncated volume, a missing volume and a read error are
 * lasting: every later RARReadHeader of the handle reports the same code. A file that fails
 * leaves nothing behind: it gets its final name only when it is whole and its checksum is
 * right, and an existing file of that name stays as it was until then. A destination removed
 * while the run goes on fails every later entry, folders included (ERAR_ECREATE). Where the
 * file system has unnamed files, a file is written without a name and then linked under its
 * final name (by its descriptor, or through /proc/self/fd where the process may not do that),
 * so not even a crash leaves a temporary file; where the name exists already, the whole file
 * is linked under a temporary name for the instant before it is renamed over it; without
 * unnamed files it is written under a temporary name in its folder and renamed. A temporary
 * name of the library's own pattern (".unrar-PID-N.tmp") that a process no longer running
 * left in a folder is removed when the library next writes to that folder.
 *
 * Safety: names are resolved inside the destination, with '\' and '/' both taken as
 * separators; a name that is absolute or climbs out with "..", or that is longer than 4096
 * bytes or deeper than 1024 levels once resolved, is refused (ERAR_ECREATE) before anything
 * is created; folders are entered without following symbolic links, so nothing is ever
 * written through one, and where the kernel has openat2 (Linux 5.6 on) everything below the
 * destination is opened with RESOLVE_BENEATH, so that no resolution can leave the folder it
 * starts from whatever a check missed. A symbolic link (a RAR 5 link to a folder included,
 * though it has the folder flag) is created only when its target resolves inside the
 * destination, judged from the link's own folder and following the links already there (the
 * user's own as well as earlier entries'). A hard link or a file copy takes as its source only
 * a name that an earlier entry of this handle placed below the same DestPath, never a file the
 * user had; a hard link is made only to a regular file, or to a symbolic link whose target
 * passes the same check from the new name's folder; a file copy reads only a regular file,
 * never through a link. Permission bits are taken from the archive (a Unix host's mode, the
 * read-only attribute of others) under the process's umask, never with set-user-ID,
 * set-group-ID or sticky bits; a folder that existed before keeps its own mode, and one the
 * library made stays writable by its owner; owners are not restored.
 *
 * Names that meet: an entry whose stored name is the same as an earlier one's replaces the
 * earlier file (the later copy wins, as archivers do). An entry whose stored name differs but
 * comes out as the same output name (an 8-bit name beside the same name in UTF-8, '\' beside
 * '/', a "." step) is refused with ERAR_ECREATE and the earlier file is kept. This holds within
 * one open archive and one DestPath; DestName is taken as given.
 *
 * Threads: an archive handle belongs to one thread at a time; different handles may be used
 * on different threads at once. The callbacks run on the thread that called RARProcessFile
 * or RARReadHeader, from inside that call. The library never changes the locale.
 *
 * Texts are zero-terminated 8-bit strings in the locale's multibyte character set: names
 * stored as UTF-16 or UTF-8 are converted to it (a UTF-8 or "C" locale gets UTF-8), names
 * in 8 bits that are not valid UTF-8 are read as code page 437 (DOS and Windows hosts) or
 * Windows-1252 (others).
 */
#ifndef UNRAR_H
#define UNRAR_H

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
#define ERAR_SUCCESS 0
#define ERAR_END_ARCHIVE 10    /* no further header: the end of the archive */
#define ERAR_NO_MEMORY 11      /* not enough memory */
#define ERAR_BAD_DATA 12       /* damaged data or header, checksum mismatch, truncated volume,
                                  a wrong password where nothing tells it from damage */
#define ERAR_BAD_ARCHIVE 13    /* the file is not a RAR archive */
#define ERAR_UNKNOWN_FORMAT 14 /* unknown comment or data format, or a cipher before AES */
#define ERAR_EOPEN 15          /* a volume cannot be opened (missing, or the callback cancelled) */
#define ERAR_ECREATE 16        /* an output file cannot be created, or its name is refused */
#define ERAR_ECLOSE 17         /* an output file cannot be closed */
#define ERAR_EREAD 18          /* a read error */
#define ERAR_EWRITE 19         /* a write error (a full disk), or cancelled by the data callback */
#define ERAR_SMALL_BUF 20      /* the comment buffer is too small */
/* Above 20, so that a caller's table of the codes above reads them as failures ("unknown"),
 * never as the end of the archive or a success: */
#define ERAR_MISSING_PASSWORD 22 /* encrypted headers or an encrypted file, and no password */
#define ERAR_BAD_PASSWORD 24     /* the password is wrong (see Passwords above) */
#define ERAR_KEY_LIMIT 30        /* keys needed for more salts than a handle derives */

/* RAROpenArchive's open modes. */
#define RAR_OM_LIST 0
#define RAR_OM_EXTRACT 1

/* RARProcessFile's operations. */
#define RAR_SKIP 0
#define RAR_TEST 1
#define RAR_EXTRACT 2

/* The change-volume callback's modes. */
#define RAR_VOL_ASK 0    /* the next volume is missing: the callback may provide it or cancel */
#define RAR_VOL_NOTIFY 1 /* the next volume has been opened and is about to be read */

/* RARHeaderData.Flags. RAR 4 archives give the low byte of the file header's flags, whose
 * bits 0xE0 are otherwise the dictionary size; RAR 5 archives give the bits below only. */
#define RHDF_SPLITBEFORE 0x01 /* the file continues from the previous volume */
#define RHDF_SPLITAFTER 0x02  /* the file continues in the next volume */
#define RHDF_ENCRYPTED 0x04   /* the file's data is encrypted and needs a password */
#define RHDF_SOLID 0x10       /* the file's data continues the previous file's (solid) */
#define RHDF_DIRECTORY 0xE0   /* the entry is a directory */

/* The archive handle: opaque, pointer-sized. */
typedef void *RARHANDLE;

/* A callback's answer of -1 cancels the operation in progress; any other value goes on.
 * In RAR_VOL_ASK mode ArcName points at a buffer of at least 1024 bytes, into which the
 * callback may write another name; that name, or the same one, is then tried once more. */
typedef int (*RARChangeVolProc)(char *ArcName, int Mode);
typedef int (*RARProcessDataProc)(unsigned char *Addr, int Size);

/* One file's header, filled by RARReadHeader. */
struct RARHeaderData {
  char ArcName[260];  /* the volume in which this header was read (cut to 259 bytes) */
  char FileName[260]; /* the name inside the archive; not terminated when it fills the field */
  unsigned int Flags; /* RHDF_* */
  unsigned int PackSize; /* low 32 bits of this volume's part of the packed data */
  unsigned int UnpSize;  /* low 32 bits of the unpacked size */
  unsigned int HostOS;   /* 0 MS-DOS, 1 OS/2, 2 Windows, 3 Unix (RAR 5: 2 or 3) */
  unsigned int FileCRC;  /* as the header says; of a split file's first part, that part's */
  unsigned int FileTime; /* MS-DOS date and time */
  unsigned int UnpVer;   /* 10 * major + minor; 50 for RAR 5.0, 70 for RAR 7.0 data */
  unsigned int Method;   /* 0x30 stored ... 0x35 best */
  unsigned int FileAttr; /* the host's attributes: DOS bits, or the Unix mode */
  char *CmtBuf;          /* caller's buffer for the file comment, or null */
  unsigned int CmtBufSize;
  unsigned int CmtSize;  /* always 0: file comments are not read */
  unsigned int CmtState; /* always 0 */
};

/* The record handed to RAROpenArchive. */
struct RAROpenArchiveData {
  char *ArcName;          /* the archive, or its first volume */
  unsigned int OpenMode;  /* RAR_OM_* */
  unsigned int OpenResult; /* 0 or an ERAR_* code */
  char *CmtBuf;           /* caller's buffer for the archive comment, or null */
  unsigned int CmtBufSize;
  unsigned int CmtSize;  /* bytes of comment text written to CmtBuf, without the NUL */
  unsigned int CmtState; /* 0 none (or no buffer), 1 read whole, ERAR_SMALL_BUF (cut to
                            CmtBufSize - 1 bytes, or to the library's own limit of 1 MB,
                            whichever is less), ERAR_BAD_DATA (checksum mismatch),
                            ERAR_UNKNOWN_FORMAT (a method or encryption we cannot read) */
};

/* Opens the archive (its first volume, or any other: files begun in an earlier volume are
 * then passed over), reads its main header and the archive comment, and fills OpenResult,
 * CmtSize and CmtState; the text is NUL-terminated in CmtBuf. Returns a handle, or null with
 * OpenResult ERAR_EOPEN (the file cannot be opened), ERAR_BAD_ARCHIVE (no RAR signature at
 * the start or behind a self-extracting module), ERAR_BAD_DATA (a damaged main header),
 * ERAR_EREAD or ERAR_NO_MEMORY. An archive with encrypted headers opens once its signature
 * and the clear header that says so are read; its file headers wait for RARSetPassword.
 * Both open modes allow every operation. */
RARHANDLE RAROpenArchive(struct RAROpenArchiveData *ArchiveData);

/* Closes the archive and every volume it opened. Returns 0. */
int RARCloseArchive(RARHANDLE hArcData);

/* Reads the next file header into HeaderData, opening the next volume when the archive goes on
 * there. A file whose header was read but not processed is skipped first. A file split
 * across volumes is reported once, with the header of its first part. Returns 0,
 * ERAR_END_ARCHIVE after the last one, ERAR_BAD_DATA for a damaged header or truncated
 * volume, with encrypted headers ERAR_MISSING_PASSWORD or ERAR_BAD_PASSWORD (repeatable:
 * set the password and call again) or ERAR_KEY_LIMIT, ERAR_EOPEN for a missing volume,
 * ERAR_EREAD. */
int RARReadHeader(RARHANDLE hArcData, struct RARHeaderData *HeaderData);

/* Processes the file whose header was read last: RAR_SKIP, RAR_TEST (decode and check) or
 * RAR_EXTRACT; any other value skips. After ERAR_MISSING_PASSWORD or ERAR_BAD_PASSWORD the
 * file is still the one to process. With RAR_EXTRACT the file goes under DestPath (the
 * current directory when null; created when missing); DestName, when not null, is the full
 * output name instead, taken as given. Folders on the way are created. Skipping a file of a
 * solid archive decodes it, since the files after it need its history.
 * An encrypted file is decrypted with the password in force at this call.
 * Returns 0; ERAR_BAD_DATA (damaged data, checksum or size mismatch, or a RAR 3.x/4.x file
 * with a wrong password); ERAR_MISSING_PASSWORD, ERAR_BAD_PASSWORD, ERAR_KEY_LIMIT (an
 * encrypted file); ERAR_UNKNOWN_FORMAT (a method or cipher this library
 * does not decode, or libb2 missing where the file needs it); ERAR_ECREATE
 * (the file or a folder
 * cannot be created, a refused name or link); ERAR_EWRITE (a short write, a full disk, or
 * the data callback answered -1); ERAR_ECLOSE; ERAR_EOPEN (a volume the data needs is
 * missing); ERAR_EREAD; ERAR_NO_MEMORY; ERAR_END_ARCHIVE when no header is waiting. */
int RARProcessFile(RARHANDLE hArcData, int Operation, char *DestPath, char *DestName);

/* Installs the change-volume callback: RAR_VOL_NOTIFY for each further volume, after it is
 * opened and before anything is read from it; RAR_VOL_ASK for one that is missing. */
void RARSetChangeVolProc(RARHANDLE hArcData, RARChangeVolProc ChangeVolProc);

/* Installs the process-data callback: it receives every block of a file written or tested,
 * in order, never an empty one, after the block was written. */
void RARSetProcessDataProc(RARHANDLE hArcData, RARProcessDataProc ProcessDataProc);

/* Sets the password for what follows on this handle: the encrypted headers read next and
 * the encrypted files processed next. Password is NUL-terminated text in the locale's
 * multibyte character set (converted to UTF-16 for RAR 3.x/4.x keys, to UTF-8 for RAR 5.0);
 * null or empty means none. Only its first 127 UTF-16 units count, in both formats: a longer
 * password derives the keys of its first 127 units, and for RAR 5.0 a character outside the
 * Basic Multilingual Plane that would end past the 127th unit counts no more. The library
 * keeps its own copy, wiped when it is replaced or the handle closed (with every copy made on
 * the way); a password that differs drops the keys derived from the one before. No
 * result: the password shows as right or wrong when it is used (ERAR_BAD_PASSWORD). */
void RARSetPassword(RARHANDLE hArcData, char *Password);

#ifdef __cplusplus
}
#endif

#endif
