# grovet: the SDP residues of a1 on chain A, coloured by average rank
# program: -
# command: grovet -i data/sdp_ranks.fasta -o out.txt -f data/sdp_ranks.tsv -s 0 -r 100 -c 12 --ref-start -60 --pymol ranks.pml --chimerax ranks.cxc
# date: -
# To use: load a structure in PyMOL, then run this file (File > Run Script, or @ and its name).
# Colours by average rank, lower is stronger: up to 2 #a50f15, up to 4 #de2d26, up to 8 #fb6a4a, above 8 #fcae91.
set_color grovet_rank_up_to_2, [165, 15, 21]
set_color grovet_rank_up_to_4, [222, 45, 38]
set_color grovet_rank_up_to_8, [251, 106, 74]
set_color grovet_rank_above_8, [252, 174, 145]
select grovet_sdps, chain A and resi \-17+\-14+\-4+\-3+5+14+21
color grovet_rank_up_to_4, chain A and resi \-3+21
color grovet_rank_up_to_8, chain A and resi \-14+5
color grovet_rank_above_8, chain A and resi \-17+\-4+14
show sticks, grovet_sdps
label chain A and resi \-17 and name CA, "G-17 column 44 rank 12"
label chain A and resi \-14 and name CA, "Q-14 column 47 rank 7.5"
label chain A and resi \-4 and name CA, "V-4 column 57 rank 11.5"
label chain A and resi \-3 and name CA, "A-3 column 58 rank 2.5"
label chain A and resi 5 and name CA, "Y5 column 66 rank 8"
label chain A and resi 14 and name CA, "D14 column 75 rank 10.5"
label chain A and resi 21 and name CA, "L21 column 82 rank 3.5"
deselect
