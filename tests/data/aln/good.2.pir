>P1;one

MKV-LA
*
>P1;two

MKVQLA
*
