# grovet: the SDP residues of kin2/5-28 on chain A, coloured by average rank
# program: -
# command: grovet -i data/viewers.fasta -o out.txt -f data/viewers.tsv -s 0 --ref kin2/5-28 --ref-start 100 --tsv t --pymol p.pml
# date: -
# reference: kin2/5-28, residues numbered from 100 (--ref-start, not the range 5-28 in its name)
# To use: load a structure in PyMOL, then run this file (File > Run Script, or @ and its name).
# Colours by average rank, lower is stronger: up to 2 #a50f15, up to 4 #de2d26, up to 8 #fb6a4a, above 8 #fcae91.
set_color grovet_rank_up_to_2, [165, 15, 21]
set_color grovet_rank_up_to_4, [222, 45, 38]
set_color grovet_rank_up_to_8, [251, 106, 74]
set_color grovet_rank_above_8, [252, 174, 145]
select grovet_sdps, chain A and resi 102+106+111+115
color grovet_rank_up_to_2, chain A and resi 102+106+111+115
show sticks, grovet_sdps
label chain A and resi 102 and name CA, "D102 column 3 rank 1"
label chain A and resi 106 and name CA, "G106 column 7 rank 1"
label chain A and resi 111 and name CA, "R111 column 12 rank 1.33"
label chain A and resi 115 and name CA, "E115 column 16 rank 1"
deselect
