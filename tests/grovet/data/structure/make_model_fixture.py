#!/usr/bin/env python3
"""Writes model.cif, a predicted model in the layout of AlphaFold DB's
mmCIF files (run once; the file is kept in the repository, this script
says how it was made).

One chain A carrying the reference sequence of structure.fasta, numbered 1
to 44, as two antiparallel helices joined by a loop, so that a viewer that
looks down the z axis sees it side-on. The B-factors are the per-residue
confidence (pLDDT), also given in _ma_qa_metric_local as the database
does: below 70 for the N-terminal residues 1-3 (column 2, an SDP, among
them), the loop 19-23 and the C-terminal 42-44.

odd_chain.cif is the same model with its chain named "</script>": more than
PDB's column holds, and text that would end a script element of a page.
"""
import math

REFERENCE = "MKTAYIAKQRQISFVKSHFSRQLEERGGLIEVQAPILSRVGDGT"
THREE = {"A": "ALA", "C": "CYS", "D": "ASP", "E": "GLU", "F": "PHE", "G": "GLY", "H": "HIS", "I": "ILE",
         "K": "LYS", "L": "LEU", "M": "MET", "N": "ASN", "P": "PRO", "Q": "GLN", "R": "ARG", "S": "SER",
         "T": "THR", "V": "VAL", "W": "TRP", "Y": "TYR"}
LOW = set(range(1, 4)) | set(range(19, 24)) | set(range(42, 45))


def plddt(number):
    return (38.0 + (number % 7) * 4.1) if number in LOW else (84.0 + (number % 5) * 2.7)


def ca_position(i):
    """CA of residue index i (0-based): helix 1 along +x, a loop, helix 2 back along -x."""
    if i < 19:
        a = math.radians(100 * i)
        return (1.5 * i, 2.3 * math.cos(a), 2.3 * math.sin(a))
    if i < 23:
        t = (i - 18) / 5.0
        return (27.0 + 4.0 * math.sin(math.pi * t), 10.0 * t, 0.0)
    a = math.radians(100 * (i - 23))
    return (27.0 - 1.5 * (i - 23), 10.0 + 2.3 * math.cos(a), 2.3 * math.sin(a))


def atoms(i, letter):
    x, y, z = ca_position(i)
    rows = [("N", "N", x - 0.6, y + 1.1, z - 0.5), ("CA", "C", x, y, z), ("C", "C", x + 0.8, y - 0.5, z + 1.1),
            ("O", "O", x + 0.7, y - 1.6, z + 1.6)]
    if letter != "G":
        rows.append(("CB", "C", x - 0.9, y - 1.0, z - 0.4))
    return rows


def text(chain="A"):
    name = "AF-X0GRV0-F1"
    out = ["data_%s" % name, "#", "_entry.id %s" % name, "#",
           "_struct.entry_id %s" % name,
           "_struct.title 'AlphaFold monomer v2.0 prediction for a test fixture of grovet (X0GRV0)'", "#",
           "_software.classification other", "_software.name AlphaFold", "_software.pdbx_ordinal 1",
           "_software.type package", "_software.version 2.0", "#",
           "loop_", "_entity.id", "_entity.pdbx_description", "_entity.type", "1 'Test fixture protein' polymer", "#",
           "loop_", "_entity_poly_seq.entity_id", "_entity_poly_seq.hetero", "_entity_poly_seq.mon_id",
           "_entity_poly_seq.num"]
    out += ["1 n %s %d" % (THREE[c], k + 1) for k, c in enumerate(REFERENCE)]
    out += ["#", "_struct_asym.entity_id 1", "_struct_asym.id A", "#",
            "_ma_model_list.data_id 1", "_ma_model_list.model_group_id 1",
            "_ma_model_list.model_group_name 'AlphaFold Monomer v2.0 model'", "_ma_model_list.model_id 1",
            "_ma_model_list.model_name 'Top ranked model'", "_ma_model_list.model_type 'Ab initio model'",
            "_ma_model_list.ordinal_id 1", "#",
            "loop_", "_ma_qa_metric.id", "_ma_qa_metric.mode", "_ma_qa_metric.name", "_ma_qa_metric.software_group_id",
            "_ma_qa_metric.type", "1 global pLDDT 1 pLDDT", "2 local pLDDT 1 pLDDT", "#",
            "_ma_qa_metric_global.metric_id 1", "_ma_qa_metric_global.metric_value %.2f"
            % (sum(plddt(k + 1) for k in range(len(REFERENCE))) / len(REFERENCE)),
            "_ma_qa_metric_global.model_id 1", "_ma_qa_metric_global.ordinal_id 1", "#",
            "loop_", "_ma_qa_metric_local.label_asym_id", "_ma_qa_metric_local.label_comp_id",
            "_ma_qa_metric_local.label_seq_id", "_ma_qa_metric_local.metric_id", "_ma_qa_metric_local.metric_value",
            "_ma_qa_metric_local.model_id", "_ma_qa_metric_local.ordinal_id"]
    out += ["A %s %d 2 %.2f 1 %d" % (THREE[c], k + 1, plddt(k + 1), k + 1) for k, c in enumerate(REFERENCE)]
    fields = ["group_PDB", "id", "type_symbol", "label_atom_id", "label_alt_id", "label_comp_id", "label_asym_id",
              "label_entity_id", "label_seq_id", "pdbx_PDB_ins_code", "Cartn_x", "Cartn_y", "Cartn_z", "occupancy",
              "B_iso_or_equiv", "pdbx_formal_charge", "auth_seq_id", "auth_comp_id", "auth_asym_id", "auth_atom_id",
              "pdbx_PDB_model_num"]
    out += ["#", "loop_"] + ["_atom_site." + f for f in fields]
    serial = 0
    for k, c in enumerate(REFERENCE):
        for atom, element, x, y, z in atoms(k, c):
            serial += 1
            out.append("ATOM %d %s %s . %s A 1 %d ? %.3f %.3f %.3f 1.0 %.2f ? %d %s %s %s 1" % (
                serial, element, atom, THREE[c], k + 1, x, y, z, plddt(k + 1), k + 1, THREE[c], chain, atom))
    out.append("#")
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    with open("model.cif", "w") as f:
        f.write(text())
    with open("odd_chain.cif", "w") as f:
        f.write(text("</script>"))
