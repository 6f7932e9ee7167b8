/*
 * unrar.h - the public interface of libunrar.so, our RAR extraction library.
 *
 * Seven functions open an archive, walk its file headers one by one and extract or skip the
 * file of the last header read. Any C program can use it: plain C names, the platform's C
 * calling convention, records with the platform's natural alignment.
 *
 * Error policy: every function that can fail returns one of the ERAR_* codes below (0 means
 * success); RAROpenArchive reports its code in the record's OpenResult. No function prints,
 * aborts or throws.
 *
 * Threads: an archive handle belongs to one thread at a time. The callbacks run on the
 * thread that called RARProcessFile or RARReadHeader, from inside that call.
 *
 * Texts are zero-terminated 8-bit strings in the locale's multibyte character set.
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
#define ERAR_BAD_DATA 12       /* damaged data or header, checksum mismatch */
#define ERAR_BAD_ARCHIVE 13    /* the file is not a RAR archive */
#define ERAR_UNKNOWN_FORMAT 14 /* unknown comment or data format */
#define ERAR_EOPEN 15          /* a volume cannot be opened */
#define ERAR_ECREATE 16        /* an output file cannot be created */
#define ERAR_ECLOSE 17         /* an output file cannot be closed */
#define ERAR_EREAD 18          /* a read error */
#define ERAR_EWRITE 19         /* a write error, for instance a full disk */
#define ERAR_SMALL_BUF 20      /* the comment buffer is too small */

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

/* RARHeaderData.Flags. */
#define RHDF_SPLITBEFORE 0x01 /* the file continues from the previous volume */
#define RHDF_SPLITAFTER 0x02  /* the file continues in the next volume */
#define RHDF_ENCRYPTED 0x04   /* the file's data is encrypted and needs a password */
#define RHDF_SOLID 0x10       /* the file's data continues the previous file's (solid) */
#define RHDF_DIRECTORY 0xE0   /* the entry is a directory */

/* The archive handle: opaque, pointer-sized. */
typedef void *RARHANDLE;

/* A callback's answer of -1 cancels the operation in progress; any other value goes on. */
typedef int (*RARChangeVolProc)(char *ArcName, int Mode);
typedef int (*RARProcessDataProc)(unsigned char *Addr, int Size);

/* One file's header, filled by RARReadHeader. */
struct RARHeaderData {
  char ArcName[260];  /* the volume in which this header was read */
  char FileName[260]; /* the name inside the archive; not terminated when it fills the field */
  unsigned int Flags; /* RHDF_* */
  unsigned int PackSize;
  unsigned int UnpSize; /* low 32 bits of the unpacked size */
  unsigned int HostOS;
  unsigned int FileCRC;
  unsigned int FileTime; /* MS-DOS date and time */
  unsigned int UnpVer;
  unsigned int Method;
  unsigned int FileAttr;
  char *CmtBuf; /* caller's buffer for the file comment, or null */
  unsigned int CmtBufSize;
  unsigned int CmtSize;
  unsigned int CmtState; /* 0 none, 1 read whole, ERAR_* on failure */
};

/* The record handed to RAROpenArchive. */
struct RAROpenArchiveData {
  char *ArcName;          /* the archive, or its first volume */
  unsigned int OpenMode;  /* RAR_OM_* */
  unsigned int OpenResult; /* 0 or an ERAR_* code */
  char *CmtBuf;           /* caller's buffer for the archive comment, or null */
  unsigned int CmtBufSize;
  unsigned int CmtSize;  /* bytes written to CmtBuf */
  unsigned int CmtState; /* 0 none, 1 read whole, ERAR_SMALL_BUF, ERAR_* on failure */
};

/* Opens the archive; fills OpenResult, CmtSize and CmtState. Returns a handle (null when the
 * archive could not be opened at all; a handle that comes back with a non-zero OpenResult
 * must still be closed). */
RARHANDLE RAROpenArchive(struct RAROpenArchiveData *ArchiveData);

/* Closes the archive and every volume it opened. Returns 0. */
int RARCloseArchive(RARHANDLE hArcData);

/* Reads the next file header. Returns 0, ERAR_END_ARCHIVE after the last one, or an error. */
int RARReadHeader(RARHANDLE hArcData, struct RARHeaderData *HeaderData);

/* Processes the file whose header was read last: RAR_SKIP, RAR_TEST or RAR_EXTRACT. With
 * RAR_EXTRACT the file goes under DestPath (the current directory when null); DestName, when
 * not null, is the full output name instead. Returns 0 or an error code. */
int RARProcessFile(RARHANDLE hArcData, int Operation, char *DestPath, char *DestName);

/* Installs the change-volume callback. */
void RARSetChangeVolProc(RARHANDLE hArcData, RARChangeVolProc ChangeVolProc);

/* Installs the process-data callback: it receives every block of data written or tested. */
void RARSetProcessDataProc(RARHANDLE hArcData, RARProcessDataProc ProcessDataProc);

/* Sets the password for the encrypted data that follows. */
void RARSetPassword(RARHANDLE hArcData, char *Password);

#ifdef __cplusplus
}
#endif

#endif
