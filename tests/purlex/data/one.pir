>P1;abc

MKV-LA
*
>P1;de

MKVQLA*
