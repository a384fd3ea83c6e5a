# grovet: the SDP residues of kin2/5-28 on chain A, coloured by average rank
# program: -
# command: grovet -i data/viewers.fasta -o out.txt -f data/viewers.tsv -s 0 --ref kin2/5-28 --tsv t --jalview j --pymol p.pml --chimerax c.cxc
# date: -
# reference: kin2/5-28, residues numbered from 5 (the range 5-28 in its name)
# To use: load a structure in PyMOL, then run this file (File > Run Script, or @ and its name).
# Colours by average rank, lower is stronger: up to 2 #a50f15, up to 4 #de2d26, up to 8 #fb6a4a, above 8 #fcae91.
set_color grovet_rank_up_to_2, [165, 15, 21]
set_color grovet_rank_up_to_4, [222, 45, 38]
set_color grovet_rank_up_to_8, [251, 106, 74]
set_color grovet_rank_above_8, [252, 174, 145]
select grovet_sdps, chain A and resi 7+11+16+20
color grovet_rank_up_to_2, chain A and resi 7+11+16+20
show sticks, grovet_sdps
label chain A and resi 7 and name CA, "D7 column 3 rank 1"
label chain A and resi 11 and name CA, "G11 column 7 rank 1"
label chain A and resi 16 and name CA, "R16 column 12 rank 1.33"
label chain A and resi 20 and name CA, "E20 column 16 rank 1"
deselect
