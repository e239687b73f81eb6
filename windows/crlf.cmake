# Copies a text file with Windows' line ends, CR LF, for readers on Windows.
#
#   cmake -DINPUT=FILE -DOUTPUT=FILE -P crlf.cmake
file(READ ${INPUT} text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
