# grovet: the SDP residues of kinase_like_1 on chain A, coloured by average rank
# program: -
# command: grovet -i examples/subfamilies.fasta -o out.txt -f examples/subfamilies.functions.tsv --jalview family --pymol family.pml --chimerax family.cxc
# date: -
# To use: load a structure in PyMOL, then run this file (File > Run Script, or @ and its name).
# Colours by average rank, lower is stronger: up to 2 #a50f15, up to 4 #de2d26, up to 8 #fb6a4a, above 8 #fcae91.
set_color grovet_rank_up_to_2, [165, 15, 21]
set_color grovet_rank_up_to_4, [222, 45, 38]
set_color grovet_rank_up_to_8, [251, 106, 74]
set_color grovet_rank_above_8, [252, 174, 145]
select grovet_sdps, chain A and resi 10+25+33+47+61+71+77+78
color grovet_rank_up_to_2, chain A and resi 10+25+33+47+61+77+78
color grovet_rank_up_to_4, chain A and resi 71
show sticks, grovet_sdps
label chain A and resi 10 and name CA, "K10 column 10 rank 1"
label chain A and resi 25 and name CA, "G25 column 25 rank 1"
label chain A and resi 33 and name CA, "H33 column 33 rank 1"
label chain A and resi 47 and name CA, "R47 column 47 rank 1"
label chain A and resi 61 and name CA, "E61 column 61 rank 1"
label chain A and resi 71 and name CA, "F71 column 71 rank 3.5"
label chain A and resi 77 and name CA, "G77 column 77 rank 1.5"
label chain A and resi 78 and name CA, "M78 column 78 rank 1"
deselect
