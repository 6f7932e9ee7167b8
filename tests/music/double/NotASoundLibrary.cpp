// Deliberately empty: the library exports nothing that the music library looks for.
